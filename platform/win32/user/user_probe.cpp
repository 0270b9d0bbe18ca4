// The window manager's part of the test kit's interface (probe.h): surfaces,
// pending paints, hit-testing, focus cues, decoded cursors, and the observer
// that sees every message delivered.
#include "platform/win32/probe/probe.h"

#include "platform/win32/user/decoded_cursors.h"
#include "platform/win32/user/window_manager.h"

namespace win32 {

namespace {

probe::MessageObserver observer = nullptr;

}  // namespace

void RecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (observer) observer(window, message, wParam, lParam);
}

}  // namespace win32

namespace win32::probe {

void SetMessageObserver(MessageObserver newObserver) { observer = newObserver; }

std::vector<COLORREF> SurfacePixels(HWND window, int* width, int* height) {
    Window* w = FindWindowRecord(window);
    if (width) *width = w ? w->surface.width : 0;
    if (height) *height = w ? w->surface.height : 0;
    return w ? w->surface.pixels : std::vector<COLORREF>();
}

COLORREF SurfacePixel(HWND window, int x, int y) {
    Window* w = FindWindowRecord(window);
    if (!w || x < 0 || y < 0 || x >= w->surface.width || y >= w->surface.height) return 0xFFFFFFFF;
    return w->surface.Row(y)[x];
}

bool HasPendingPaint(HWND window) {
    Window* w = FindWindowRecord(window);
    return w && HasInvalid(*w);
}

HWND WindowUnder(POINT screen) { return win32::WindowUnder(screen); }

void HideFocusCues() { Input().keyboardUsed = false; }

std::optional<CursorMasks> CursorMasksOf(HCURSOR cursor) {
    DecodedCursor image;
    if (!DecodedCursorOf(cursor, &image)) return std::nullopt;
    return CursorMasks{image.width, image.height, image.hotSpot, std::move(image.andMask), std::move(image.xorMask)};
}

}  // namespace win32::probe
