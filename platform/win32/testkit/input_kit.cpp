// Test input: the driver's scripted user, and hit-testing at client points.
#include "platform/win32/testkit/input_kit.h"

#include "platform/win32/probe/probe.h"
#include "win32/driver.h"

namespace win32::testkit {

// Mouse and key events go through the driver, and the results tell whether a window received them.
bool MouseDown(HWND window, int x, int y) { return driver::MouseDown(window, x, y); }
bool MouseMove(HWND window, int x, int y) { return driver::MouseMove(window, x, y); }
bool MouseUp(HWND window, int x, int y) { return driver::MouseUp(window, x, y); }
bool Click(HWND window, int x, int y) { return driver::Click(window, x, y); }
bool Click(HWND window) { return driver::Click(window); }

void ForgetLastClick() { driver::ForgetLastClick(); }
void HideFocusCues() { probe::HideFocusCues(); }

bool KeyDown(UINT key, int repeat) { return driver::KeyDown(key, repeat); }
bool KeyUp(UINT key) { return driver::KeyUp(key); }
bool PressKey(UINT key) { return driver::PressKey(key); }

// The probe hit-tests in screen coordinates, so the client point is converted first. A window that
// cannot be converted gives null. The answer may be another window than the one passed in, such as
// a child at that point.
HWND WindowAt(HWND window, int x, int y) {
    POINT p{x, y};
    if (!ClientToScreen(window, &p)) return nullptr;
    return probe::WindowUnder(p);
}

}  // namespace win32::testkit
