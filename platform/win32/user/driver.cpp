// The driver interface: a scripted user's input at client points, painting
// a window tree and the display's pixels per inch, for a host without a
// screen. Input takes the live host's route (input.cpp).
#include "win32/driver.h"

#include <windows.h>

#include "platform/win32/gdi/logical_dpi.h"
#include "platform/win32/user/window_manager.h"

namespace win32::driver {

namespace {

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
    if (!ClientToScreen(window, &p)) return false;
    bool down = RouteMouse(MouseEvent::Down, p);
    bool up = RouteMouse(MouseEvent::Up, p);
    return down || up;
}

bool Click(HWND window) {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    return Click(window, client.right / 2, client.bottom / 2);
}

void ForgetLastClick() { win32::ForgetLastClick(); }

bool KeyDown(UINT key, int repeat) { return RouteKey(true, key, repeat); }
bool KeyUp(UINT key) { return RouteKey(false, key, 1); }

bool PressKey(UINT key) {
    bool down = KeyDown(key);
    bool up = KeyUp(key);
    return down || up;
}

void PaintAll(HWND window) { PaintTree(window); }

bool SetLogicalDpi(int dpi) { return win32::SetLogicalDpi(dpi); }
int LogicalDpi() { return win32::LogicalDpi(); }

}  // namespace win32::driver
