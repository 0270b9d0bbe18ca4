// The cursors that LoadCursorA decoded, as the test kit reads them back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32 {

// A decoded cursor. Masks have one entry per pixel, top row first.
struct DecodedCursor {
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};

// Copies the image of a cursor that LoadCursorA gave out into 'out'; false,
// leaving 'out', for any other handle.
bool DecodedCursorOf(HCURSOR cursor, DecodedCursor* out);

}  // namespace win32
