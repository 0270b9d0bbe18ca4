// Flushing pending paints and composing what a screen would show of a
// window: shared by the live-host interface and the test kit.
#include <algorithm>

#include "platform/win32/user/window_manager.h"

namespace win32 {

namespace {

constexpr int kPaintRounds = 16;

bool Pending(const Window& w) { return w.invalid.right > w.invalid.left && w.invalid.bottom > w.invalid.top; }

void Collect(HWND window, std::vector<HWND>* out) {
    Window* w = FindWindowRecord(window);
    if (!w) return;
    out->push_back(window);
    // Bottom of the z-order first, so that upper siblings paint later.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) Collect(*it, out);
}

// Copies 'window's surface (and its visible children) into the picture at
// (x, y), inside the clip rectangle given in picture coordinates.
void Compose(HWND window, int x, int y, RECT clip, std::vector<COLORREF>& picture, int width) {
    Window* w = FindWindowRecord(window);
    if (!w) return;
    RECT area{std::max<LONG>(clip.left, x), std::max<LONG>(clip.top, y),
              std::min<LONG>(clip.right, x + w->surface.width), std::min<LONG>(clip.bottom, y + w->surface.height)};
    if (area.right <= area.left || area.bottom <= area.top) return;
    for (int row = area.top; row < area.bottom; ++row) {
        const COLORREF* from = w->surface.Row(row - y) + (area.left - x);
        std::copy(from, from + (area.right - area.left), picture.data() + static_cast<size_t>(row) * width + area.left);
    }
    std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* c = FindWindowRecord(*it);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        Compose(*it, x + c->rect.left, y + c->rect.top, area, picture, width);
    }
}

}  // namespace

bool HasInvalid(const Window& window) { return Pending(window); }

void PaintTree(HWND window) {
    for (int round = 0; round < kPaintRounds; ++round) {
        std::vector<HWND> order;
        if (window) {
            Collect(window, &order);
        } else {
            std::vector<HWND> tops = TopLevelWindows();
            for (auto it = tops.rbegin(); it != tops.rend(); ++it) Collect(*it, &order);
        }
        bool painted = false;
        for (HWND handle : order) {
            Window* w = FindWindowRecord(handle);
            if (w && Pending(*w)) {
                UpdateWindow(handle);
                painted = true;
            }
        }
        if (!painted) return;
    }
}

std::vector<COLORREF> ComposeWindow(HWND window, int* width, int* height) {
    Window* w = FindWindowRecord(window);
    int cx = w ? w->surface.width : 0;
    int cy = w ? w->surface.height : 0;
    if (width) *width = cx;
    if (height) *height = cy;
    std::vector<COLORREF> picture(static_cast<size_t>(cx) * cy, 0);
    if (w) Compose(window, 0, 0, RECT{0, 0, cx, cy}, picture, cx);
    return picture;
}

}  // namespace win32
