// Keyboard focus, mouse capture, and the routing of user input to windows.
//
// Mouse input goes to the capture holder, in its client coordinates
// (negative left of or above it), or else to the deepest visible, enabled
// window under the point: hit-testing does not enter a disabled window, so
// neither it nor its children get input. Before each mouse message to an
// uncaptured window, WM_SETCURSOR goes to the window under the pointer.
//
// Double clicks are counted, not timed: for a class with CS_DBLCLKS, a
// button down on the same window within the double-click rectangle of the
// previous down (with no other down between) is WM_LBUTTONDBLCLK. A down
// after a double click, or after ForgetLastClick, is single again.
#include "platform/win32/user/window_manager.h"

#include <cstdlib>

namespace win32 {

InputState& Input() {
    static InputState state;
    return state;
}

void ForgetInput(HWND window) {
    InputState& input = Input();
    if (input.focus && (input.focus == window || IsChild(window, input.focus))) input.focus = nullptr;
    if (input.capture && (input.capture == window || IsChild(window, input.capture))) input.capture = nullptr;
    if (input.lastDownWindow == window) input.lastDownWindow = nullptr;
}

void ForgetLastClick() { Input().lastDownWindow = nullptr; }

namespace {

HWND HitChild(HWND parent, POINT screen) {
    Window* w = FindWindowRecord(parent);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = FindWindowRecord(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        POINT origin = ScreenOrigin(*c);
        if (screen.x < origin.x || screen.y < origin.y || screen.x >= origin.x + c->Width() ||
            screen.y >= origin.y + c->Height())
            continue;
        if (c->style & WS_DISABLED) continue;  // transparent to the mouse
        HWND deeper = HitChild(child, screen);
        return deeper ? deeper : child;
    }
    return nullptr;
}

LPARAM ClientPoint(HWND window, POINT screen) {
    POINT p = screen;
    ScreenToClient(window, &p);
    return MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y));
}

bool IsDoubleClick(HWND target, POINT screen) {
    InputState& input = Input();
    Window* w = FindWindowRecord(target);
    bool twice = w && (w->windowClass->style & CS_DBLCLKS) && input.lastDownWindow == target &&
                 !input.lastDownWasDouble && std::abs(screen.x - input.lastDownPoint.x) <= 2 &&
                 std::abs(screen.y - input.lastDownPoint.y) <= 2;
    input.lastDownWindow = target;
    input.lastDownPoint = screen;
    input.lastDownWasDouble = twice;
    return twice;
}

}  // namespace

HWND WindowUnder(POINT screen) {
    for (HWND top : TopLevelWindows()) {
        Window* w = FindWindowRecord(top);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (screen.x < w->rect.left || screen.y < w->rect.top || screen.x >= w->rect.right ||
            screen.y >= w->rect.bottom)
            continue;
        if (w->style & WS_DISABLED) return nullptr;
        HWND child = HitChild(top, screen);
        return child ? child : top;
    }
    return nullptr;
}

bool RouteMouse(MouseEvent event, POINT screen) {
    InputState& input = Input();
    input.pointer = screen;
    if (event == MouseEvent::Down) input.buttonDown = true;
    if (event == MouseEvent::Up) input.buttonDown = false;
    HWND target = input.capture;
    UINT message = event == MouseEvent::Down ? WM_LBUTTONDOWN : event == MouseEvent::Up ? WM_LBUTTONUP : WM_MOUSEMOVE;
    if (!target) {
        target = WindowUnder(screen);
        if (!target) return false;
        Dispatch(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
        if (!FindWindowRecord(target)) return false;
    }
    if (event == MouseEvent::Down && IsDoubleClick(target, screen)) message = WM_LBUTTONDBLCLK;
    WPARAM keys = input.buttonDown ? MK_LBUTTON : 0;
    Dispatch(target, message, keys, ClientPoint(target, screen));
    return true;
}

bool FocusCuesShown() { return Input().keyboardUsed; }

bool RouteKey(bool down, UINT key, int repeat) {
    HWND target = Input().focus;
    // The first key shows the focus rectangle: the focus window repaints.
    if (!Input().keyboardUsed && target) InvalidateRect(target, nullptr, FALSE);
    Input().keyboardUsed = true;
    if (!target || !EnabledChain(target)) return false;
    if (repeat < 1) repeat = 1;
    // Repeat count in bits 0-15; bit 30 the previous key state; bits 30-31 set on release.
    LPARAM flags = static_cast<LPARAM>(repeat & 0xFFFF);
    if (!down)
        flags |= static_cast<LPARAM>(0xC0000000u);
    else if (repeat > 1)
        flags |= static_cast<LPARAM>(0x40000000u);
    Dispatch(target, down ? WM_KEYDOWN : WM_KEYUP, key, flags);
    return true;
}

}  // namespace win32

using namespace win32;

HWND SetFocus(HWND window) {
    InputState& input = Input();
    HWND old = input.focus;
    if (window && !FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window == old) return old;
    // The focus has moved before either window hears of it, so a window
    // repainting on WM_KILLFOCUS no longer sees itself focused.
    input.focus = window;
    if (old && FindWindowRecord(old)) Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && FindWindowRecord(window) && input.focus == window)
        Dispatch(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus(void) { return Input().focus; }

HWND SetCapture(HWND window) {
    InputState& input = Input();
    HWND old = input.capture;
    if (!FindWindowRecord(window)) return old;
    input.capture = window;
    if (old && old != window && FindWindowRecord(old))
        Dispatch(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture(void) {
    InputState& input = Input();
    HWND old = input.capture;
    input.capture = nullptr;
    if (old && FindWindowRecord(old)) Dispatch(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void) { return Input().capture; }
