// Test input: client points become screen points for the layer's router.
#include "platform/win32/testkit/input_kit.h"

#include "platform/win32/user/window_manager.h"

namespace win32::testkit {

namespace {

// 'window' only sets the origin of the coordinates; the router picks the receiver from the screen
// point.
bool Mouse(MouseEvent event, HWND window, int x, int y) {
    POINT p{x, y};
    if (!ClientToScreen(window, &p)) return false;
    return RouteMouse(event, p);
}

}  // namespace

bool MouseDown(HWND window, int x, int y) { return Mouse(MouseEvent::Down, window, x, y); }
bool MouseMove(HWND window, int x, int y) { return Mouse(MouseEvent::Move, window, x, y); }
bool MouseUp(HWND window, int x, int y) { return Mouse(MouseEvent::Up, window, x, y); }

bool Click(HWND window, int x, int y) {
    POINT p{x, y};
    // Converted once, before the down: if handling it moves the window, the up still goes to the
    // same screen point.
    if (!ClientToScreen(window, &p)) return false;
    // Both results are stored first, because joining the calls with || would skip the up after a
    // successful down.
    bool down = RouteMouse(MouseEvent::Down, p);
    bool up = RouteMouse(MouseEvent::Up, p);
    return down || up;
}

bool Click(HWND window) {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    // A client rectangle starts at 0,0, so half of right and bottom is its centre.
    return Click(window, client.right / 2, client.bottom / 2);
}

void ForgetLastClick() { win32::ForgetLastClick(); }
void HideFocusCues() { win32::Input().keyboardUsed = false; }

bool KeyDown(UINT key, int repeat) { return RouteKey(true, key, repeat); }
bool KeyUp(UINT key) { return RouteKey(false, key, 1); }

bool PressKey(UINT key) {
    // Kept apart from the up for the same reason as in Click.
    bool down = KeyDown(key);
    bool up = KeyUp(key);
    return down || up;
}

HWND WindowAt(HWND window, int x, int y) {
    POINT p{x, y};
    if (!ClientToScreen(window, &p)) return nullptr;
    return WindowUnder(p);
}

}  // namespace win32::testkit
