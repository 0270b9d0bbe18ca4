// The layer for a live host: a program that shows the layer's windows on a
// real screen and feeds them a real user's input, with no message loop.
//
//   DeliverMouse(action, point)   -> a button or a move at a screen point
//   DeliverKey(down, key, repeat) -> a key to the focus window
//   PaintPending()                -> WM_PAINT to every window with something invalid
//   TakeChangedWindows()          -> windows whose pixels changed since the last call
//   ReadWindow(window, &w, &h)    -> what the screen shows of a window and its children
//   CursorImageOf(cursor, &image) -> the shape of a cursor, to show it
//   SetMessageBoxHandler(fn, ctx) -> let the host show message boxes and answer them
//   FirstButtonAnswer(flags)      -> the answer a box gets without a handler
//
// Input takes exactly the route a test kit event takes: capture, hit-testing,
// enabled state, WM_SETCURSOR before each uncaptured mouse message, double
// clicks counted per window. The layer's screen is the host's canvas: a
// top-level window at (x, y) covers the canvas from (x, y).
#pragma once

#include <cstdint>
#include <vector>

#include "win32/types.h"

#define WIN32_LIVE_API __attribute__((visibility("default")))

namespace win32::live {

enum class MouseAction { Down, Up, Move };

// Routes a left-button action at a screen point. Returns whether a window
// received it (false when the point hits nothing visible and enabled).
WIN32_LIVE_API bool DeliverMouse(MouseAction action, POINT screen);
// WM_KEYDOWN (repeat above 1 marks a held key) or WM_KEYUP to the focus
// window. False when no window has the focus or it, or an ancestor, is
// disabled.
WIN32_LIVE_API bool DeliverKey(bool down, UINT key, int repeat = 1);

// Paints every window that has something invalid, parents before children,
// until none is left (a window that keeps invalidating itself is painted a
// bounded number of times).
WIN32_LIVE_API void PaintPending();

// The windows whose pixels may have changed since the previous call: each
// one drawn on, resized, shown, hidden, moved or destroyed in that time, each
// listed once. A destroyed window's handle is listed although it no longer
// exists. The first call lists every window and starts the tracking: until
// a host asks, the layer keeps no list. Cannot fail.
WIN32_LIVE_API std::vector<HWND> TakeChangedWindows();

// The window's surface with its visible children drawn over it in z-order,
// each clipped to its parent; COLORREF values, top row first. Empty (with
// 0 x 0) for a window that does not exist. Paints nothing.
WIN32_LIVE_API std::vector<COLORREF> ReadWindow(HWND window, int* width, int* height);

// A cursor as LoadCursorA decoded it. A system cursor has its IDC_ number in
// systemId (and no drawing of its own); a module's cursor has systemId 0 and
// its masks, one entry per pixel, top row first: where 'andMask' is 1 the
// screen shows through (inverted where 'xorMask' is 1), where it is 0 the
// pixel is white when 'xorMask' is 1 and black when it is 0.
struct CursorImage {
    unsigned systemId = 0;
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};
// False for a handle that LoadCursorA did not give out.
WIN32_LIVE_API bool CursorImageOf(HCURSOR cursor, CursorImage* image);

// A host's own message boxes: MessageBoxA still records every box, then
// calls 'handler' with 'context' and returns what it returns (an IDOK-style
// answer). The handler may deliver input and paint while the box shows; a
// box opened from within the handler is answered with the box's first button.
// A null handler restores the default: the first button at once.
using MessageBoxHandler = int (*)(void* context, HWND owner, const char* text, const char* caption, UINT flags);
WIN32_LIVE_API void SetMessageBoxHandler(MessageBoxHandler handler, void* context);
// The answer of the first button of a box's button set (IDOK, IDABORT, IDYES
// or IDRETRY): what MessageBoxA gives without a handler.
WIN32_LIVE_API int FirstButtonAnswer(UINT flags);

}  // namespace win32::live
