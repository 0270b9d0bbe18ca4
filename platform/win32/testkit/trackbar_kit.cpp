/*
 * Stateless forwarding of trackbar geometry questions, arguments unchanged, to the layers that
 * answer them.
 */
#include "platform/win32/testkit/trackbar_kit.h"

#include "platform/win32/probe/probe.h"
#include "win32/driver.h"

namespace win32::testkit {

POINT ThumbCenter(HWND window) { return driver::ThumbCenter(window); }
POINT PointForPosition(HWND window, LONG position) { return driver::PointForPosition(window, position); }
// Answered by the probe, not the driver that supplies the two points above.
LONG PositionAtPoint(HWND window, POINT point) { return probe::TrackbarPositionAt(window, point); }

}  // namespace win32::testkit
