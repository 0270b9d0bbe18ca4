/*
 * Shows tests what a cursor looks like by repacking the probe's masks as a CursorShape, and which
 * cursor is current by asking GetCursor.
 */
#include "platform/win32/testkit/cursor_kit.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

std::optional<CursorShape> CursorShapeOf(HCURSOR cursor) {
    std::optional<probe::CursorMasks> image = probe::CursorMasksOf(cursor);
    if (!image) return std::nullopt;
    return CursorShape{image->width, image->height, image->hotSpot, std::move(image->andMask),
                       std::move(image->xorMask)};
}

HCURSOR CurrentCursor() { return GetCursor(); }

}  // namespace win32::testkit
