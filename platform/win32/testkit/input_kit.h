// User input without a screen, produced as a user would: points are given
// in a window's client coordinates, turned into screen points and routed by
// the layer through capture, hit-testing and enabled state; keys go to the
// focus window. Window procedures are never called directly.
//
// Each function returns whether some window received the event (false when
// the point hits nothing enabled, or no enabled window has the focus).
#pragma once

#include <windows.h>

namespace win32::testkit {

bool MouseDown(HWND window, int x, int y);
bool MouseMove(HWND window, int x, int y);
bool MouseUp(HWND window, int x, int y);
// Down and up at the point; at the centre of the client area without one.
bool Click(HWND window, int x, int y);
bool Click(HWND window);
// Double clicks are counted, not timed: a second down on the same spot of
// a CS_DBLCLKS window is a double click. This makes the next down single,
// as if time had passed.
void ForgetLastClick();
// Hides focus rectangles again until the next key, as when the process started.
void HideFocusCues();

// WM_KEYDOWN with the repeat count (more than 1 marks the key as held),
// and WM_KEYUP, to the focus window.
bool KeyDown(UINT key, int repeat = 1);
bool KeyUp(UINT key);
bool PressKey(UINT key);

// The window that a point of 'window's client area hits, or null.
HWND WindowAt(HWND window, int x, int y);

}  // namespace win32::testkit
