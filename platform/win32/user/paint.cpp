// The paint cycle: update regions (kept as their bounding rectangle), the
// erase flag, WM_PAINT on UpdateWindow, and DCs on each window's surface.
//
// A paint DC draws on the whole surface: it is not clipped to the update
// rectangle, which BeginPaint reports in rcPaint.
//
// A child's new surface (made with the window, or again when it is sized)
// starts, at the first DC on it, as what its parent painted beneath it, as
// a screen shows there: a window that answers WM_ERASEBKGND with TRUE and
// paints nothing (a dialog procedure that claims it) shows its parent, never
// black. What a window drew itself stays its own.
//
// A surface has at most kMaxSurfaceSide pixels each way, however large its
// window: a template or caller asking for a window tens of thousands of
// pixels wide gets one, but only its top left part has pixels (drawing
// beyond is clipped away) rather than gigabytes of memory.
#include "platform/win32/user/window_manager.h"

#include <algorithm>

namespace win32 {

namespace {

constexpr int kMaxSurfaceSide = 4096;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Clip(const RECT& r, const Window& w) {
    RECT out{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, w.Width()),
             std::min<LONG>(r.bottom, w.Height())};
    if (Empty(out)) out = RECT{};
    return out;
}

// Copies into a new surface of 'window' the parent's pixels beneath it; the
// parent paints first when it still has an erase due. Nothing happens for a
// surface drawn on already, or a top-level window's (black when new).
void ShowParentBeneath(HWND window) {
    Window* w = FindWindowRecord(window);
    if (!w || !w->surfaceNew) return;
    w->surfaceNew = false;
    if (!(w->style & WS_CHILD) || !w->parent) return;
    const HWND parent = w->parent;
    if (Window* p = FindWindowRecord(parent); p && p->erase && HasInvalid(*p)) UpdateWindow(parent);
    w = FindWindowRecord(window);
    Window* p = FindWindowRecord(parent);
    if (!w || !p) return;
    const int x0 = std::max<int>(0, -w->rect.left), y0 = std::max<int>(0, -w->rect.top);
    const int x1 = std::min<int>(w->surface.width, p->surface.width - w->rect.left);
    const int y1 = std::min<int>(w->surface.height, p->surface.height - w->rect.top);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) {
        const COLORREF* from = p->surface.Row(y + w->rect.top) + (x0 + w->rect.left);
        std::copy(from, from + (x1 - x0), w->surface.Row(y) + x0);
    }
}

void AddInvalid(Window& w, const RECT& area, bool erase) {
    RECT clipped = Clip(area, w);
    if (Empty(clipped)) return;
    if (Empty(w.invalid)) {
        w.invalid = clipped;
    } else {
        w.invalid.left = std::min(w.invalid.left, clipped.left);
        w.invalid.top = std::min(w.invalid.top, clipped.top);
        w.invalid.right = std::max(w.invalid.right, clipped.right);
        w.invalid.bottom = std::max(w.invalid.bottom, clipped.bottom);
    }
    if (erase) w.erase = true;
}

Surface& ScreenSurface() {
    static Surface screen;
    if (screen.pixels.empty()) screen.Resize(1, 1);
    return screen;
}

}  // namespace

void InvalidateWhole(HWND window, bool erase) {
    Window* w = FindWindowRecord(window);
    if (w) AddInvalid(*w, RECT{0, 0, w->Width(), w->Height()}, erase);
}

void ResizeSurface(Window& window) {
    NoteChanged(window.handle);
    window.surface.Resize(std::min(window.Width(), kMaxSurfaceSide), std::min(window.Height(), kMaxSurfaceSide));
    window.surfaceNew = true;
    window.invalid = Clip(window.invalid, window);
}

}  // namespace win32

using namespace win32;

BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    AddInvalid(*w, rect ? *rect : RECT{0, 0, w->Width(), w->Height()}, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND window, LPCRECT rect) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update region is a rectangle here: validating part of it keeps it
    // whole unless the part covers it.
    RECT area = rect ? Clip(*rect, *w) : RECT{0, 0, w->Width(), w->Height()};
    const RECT& inv = w->invalid;
    if (!rect ||
        (area.left <= inv.left && area.top <= inv.top && area.right >= inv.right && area.bottom >= inv.bottom)) {
        w->invalid = RECT{};
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
    (void)erase;
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    if (rect) *rect = w->invalid;
    return Empty(w->invalid) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND window) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Empty(w->invalid)) Dispatch(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    if (FindWindowRecord(window) && paint) ShowParentBeneath(window);
    Window* w = FindWindowRecord(window);
    if (!w || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    NoteChanged(window);
    HDC dc = CreateSurfaceDC(&w->surface);
    paint->hdc = dc;
    paint->rcPaint = w->invalid;
    bool erase = w->erase;
    w->invalid = RECT{};
    w->erase = false;
    if (erase) {
        LRESULT erased = Dispatch(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        paint->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    (void)window;
    if (paint && paint->hdc) DeleteSurfaceDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window) return CreateSurfaceDC(&ScreenSurface());
    ShowParentBeneath(window);
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    NoteChanged(window);
    return CreateSurfaceDC(&w->surface);
}

int ReleaseDC(HWND window, HDC dc) {
    (void)window;
    if (!dc) return 0;
    DeleteSurfaceDC(dc);
    return 1;
}
