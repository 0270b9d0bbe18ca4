// Cursors for tests: the current cursor and what a loaded cursor looks like.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace win32::testkit {

// A cursor as LoadCursorA decoded it. Masks have one entry per pixel, top
// row first: where the AND mask is 1 the screen shows through (inverted where
// the XOR mask is 1); where it is 0 the XOR mask paints white (1) or black (0).
struct CursorShape {
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};

// The shape of a cursor that LoadCursorA gave out; nullopt for any other handle.
std::optional<CursorShape> CursorShapeOf(HCURSOR cursor);
// The current cursor (as GetCursor), for symmetry with the other observers.
HCURSOR CurrentCursor();

}  // namespace win32::testkit
