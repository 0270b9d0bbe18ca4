// Messages: sending (always synchronous; nothing is ever posted) and the
// default window procedure.
#include "platform/win32/user/window_manager.h"

#include <algorithm>
#include <cstring>

namespace win32 {

// The procedure is read before the observer runs, so the record pointer is not used after outside
// code has had control. A message to an unknown window gives 0 and is not recorded; one to a
// window without a procedure is recorded and gives 0.
LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(window);
    if (!w) return 0;
    WNDPROC proc = w->proc;
    RecordMessage(window, message, wParam, lParam);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

namespace {

// A null pointer clears the text, so the stored string is valid whatever the sender passes.
LRESULT StoreText(Window& w, LPCSTR text) {
    w.text = text ? text : "";
    return TRUE;
}

LRESULT CopyText(const Window& w, WPARAM size, LPSTR buffer) {
    if (!buffer || size == 0) return 0;
    // One byte is kept back for the terminator: "Hello" with a size of 5 copies "Hell", ends it
    // and returns 4. The test for size 0 above keeps size - 1 from wrapping round.
    size_t count = std::min<size_t>(w.text.size(), size - 1);
    std::memcpy(buffer, w.text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

// The parent decides first; when it does not, the class cursor (or the
// arrow for a class without one) is set. Only the client area exists here.
LRESULT SetDefaultCursor(Window& w, WPARAM wParam, LPARAM lParam) {
    // The handle is copied first because the parent's procedure may destroy this window, which
    // would leave 'w' dangling; the record is then looked up again.
    HWND handle = w.handle;
    HWND parent = (w.style & WS_CHILD) ? w.parent : nullptr;
    if (parent && Dispatch(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    Window* self = FindWindowRecord(handle);
    if (!self) return FALSE;
    if (static_cast<short>(LOWORD(lParam)) != HTCLIENT) return FALSE;
    HCURSOR cursor = self->windowClass->cursor;
    SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

LRESULT EraseWithClassBrush(Window& w, HDC dc) {
    HBRUSH brush = w.windowClass->background;
    // Returning 0 tells BeginPaint that nothing was erased, and it then sets fErase for the
    // painter.
    if (!brush || !dc) return 0;
    RECT client{0, 0, w.Width(), w.Height()};
    FillRect(dc, &client, brush);
    return 1;
}

}  // namespace

}  // namespace win32

using namespace win32;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Dispatch also answers 0 for an unknown window, but without an error code; this test adds
    // one.
    if (!FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Dispatch(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// What a control paints with unless its parent says otherwise: window text
// on the face colour.
LRESULT ControlColours(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // A name can be a small integer instead of a pointer, and must not then be read as a
        // string.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) w->text = create->lpszName;
        return TRUE;
    }
    case WM_SETTEXT: return StoreText(*w, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return CopyText(*w, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR: return SetDefaultCursor(*w, wParam, lParam);
    case WM_ERASEBKGND: return EraseWithClassBrush(*w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint empties the update rectangle and sends any erase due. Without the pair the
        // window would stay invalid and get WM_PAINT again on every UpdateWindow.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return ControlColours(reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST: return HTCLIENT;
    case WM_GETDLGCODE: return 0;
    case WM_GETFONT: return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    default: return 0;
    }
}
