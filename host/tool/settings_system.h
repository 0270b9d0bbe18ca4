// What fxhost settings asks of the window system beyond the Win32 calls
// every build shares: the display's pixels per inch, the user's mouse and
// keys on a control, the message boxes the panel shows, and pictures of
// windows. settings_system_layer.cpp gives them over the headless layer's
// test kit; settings_system_win32.cpp over the system's own windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost::settings_system {

// Sets the display's pixels per inch before any window is made. False when
// the build cannot give that figure: the layer takes 96, 120 or 144;
// Windows only the display's own.
bool SetDpi(int dpi);
// The display's pixels per inch.
int Dpi();
// What SetDpi takes, for the message that refuses another figure.
std::string DpiChoices();

// The extended style of the host window: on Windows a tool window, a
// host's helper not shown on the task bar; the layer has no task bar.
extern const DWORD kHostWindowExStyle;

// The user's mouse and keys, as the control would receive them. Positions
// are in the control's client coordinates.
POINT ThumbCenter(HWND slider);
POINT PointForPosition(HWND slider, int position);
void MouseDown(HWND control, int x, int y);
void MouseMove(HWND control, int x, int y);
void MouseUp(HWND control, int x, int y);
// A key pressed and released on the window that has the focus.
void PressKey(UINT key);
// A click in the middle of the control.
void Click(HWND control);
// Lets the next press not be taken as the second of a double click.
void ForgetLastClick();

// A message box the panel showed; its picture as a window shows it (COLORREF
// values, rows top first), empty when it could not be taken.
struct ShownBox {
    std::string caption;
    std::string text;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};
// Starts recording the message boxes shown from now on; on Windows each is
// answered OK at once, as a user would, once recorded.
void StartRecordingBoxes();
// The boxes recorded, oldest first; stops recording.
std::vector<ShownBox> StopRecordingBoxes();
// Fills the box's picture when it has none. False when it cannot be drawn.
bool DrawBox(ShownBox* box);

// What 'window' shows with its children, once every pending paint is done,
// as COLORREF values, rows top first. Empty (0 x 0) when it shows nothing.
std::vector<COLORREF> Picture(HWND window, int* width, int* height);

}  // namespace fxhost::settings_system
