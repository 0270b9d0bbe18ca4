// Where to point on a trackbar to reach a position (the driver's), and the
// position a point reaches (the test kit's), from the same geometry the
// trackbar draws and hit-tests with.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/comctl/trackbar_geometry.h"
#include "platform/win32/probe/probe.h"
#include "win32/driver.h"

namespace win32 {

namespace {

bool IsTrackbar(HWND window) {
    char name[32] = {};
    return GetClassNameA(window, name, sizeof name) > 0 && lstrcmpiA(name, TRACKBAR_CLASSA) == 0;
}

trackbar::Geometry GeometryOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    auto minimum = static_cast<LONG>(SendMessageA(window, TBM_GETRANGEMIN, 0, 0));
    auto maximum = static_cast<LONG>(SendMessageA(window, TBM_GETRANGEMAX, 0, 0));
    auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    return trackbar::GeometryOf(client.right, client.bottom, style, minimum, maximum);
}

}  // namespace

POINT driver::PointForPosition(HWND window, LONG position) {
    if (!IsTrackbar(window)) return POINT{-1, -1};
    trackbar::Geometry g = GeometryOf(window);
    // The thumb's own centre when pointing there gives the position; else the
    // pixel along the travel whose position is nearest to the one asked for.
    int best = g.CentreFor(position);
    if (g.PositionAt(best) == std::clamp(position, g.minimum, std::max(g.minimum, g.maximum))) {
        return g.Point(best, g.ThumbMiddle());
    }
    int64_t bestDistance = -1;
    for (int at = g.First(); at <= g.Last(); ++at) {
        int64_t distance = std::abs(int64_t(g.PositionAt(at)) - position);
        if (bestDistance < 0 || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return g.Point(best, g.ThumbMiddle());
}

POINT driver::ThumbCenter(HWND window) {
    if (!IsTrackbar(window)) return POINT{-1, -1};
    trackbar::Geometry g = GeometryOf(window);
    return g.Point(g.CentreFor(static_cast<LONG>(SendMessageA(window, TBM_GETPOS, 0, 0))), g.ThumbMiddle());
}

LONG probe::TrackbarPositionAt(HWND window, POINT point) {
    if (!IsTrackbar(window)) return -1;
    trackbar::Geometry g = GeometryOf(window);
    return g.PositionAt(g.vertical ? point.y : point.x);
}

}  // namespace win32
