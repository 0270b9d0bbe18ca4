// Surfaces, composed captures and paint flushing for tests and the host.
#include "platform/win32/testkit/capture.h"

#include "platform/win32/gdi/logical_dpi.h"
#include "platform/win32/user/window_manager.h"

namespace win32::testkit {

void PaintAll(HWND window) { PaintTree(window); }

std::vector<COLORREF> SurfacePixels(HWND window, int* width, int* height) {
    Window* w = FindWindowRecord(window);
    if (width) *width = w ? w->surface.width : 0;
    if (height) *height = w ? w->surface.height : 0;
    return w ? w->surface.pixels : std::vector<COLORREF>();
}

COLORREF PixelAt(HWND window, int x, int y) {
    Window* w = FindWindowRecord(window);
    if (!w || x < 0 || y < 0 || x >= w->surface.width || y >= w->surface.height) return 0xFFFFFFFF;
    return w->surface.Row(y)[x];
}

std::vector<COLORREF> Capture(HWND window, int* width, int* height) { return ComposeWindow(window, width, height); }

bool HasPendingPaint(HWND window) {
    Window* w = FindWindowRecord(window);
    return w && HasInvalid(*w);
}

bool DialogFont(HFONT font, std::string* face, int* pointSize) {
    LOGFONTA description{};
    if (GetObjectA(font, sizeof description, &description) != sizeof description) return false;
    if (face) *face = description.lfFaceName;
    if (pointSize)
        *pointSize = MulDiv(description.lfHeight < 0 ? -description.lfHeight : description.lfHeight, 72, LogicalDpi());
    return true;
}

}  // namespace win32::testkit
