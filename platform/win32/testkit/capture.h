// Observing what windows show: their own surfaces, a composed picture of a
// window with its visible children, and flushing pending paints.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win32::testkit {

// Sends WM_PAINT to 'window' and its descendants that have something
// invalid, parents before children, until nothing is left (a window that
// keeps invalidating itself is painted a bounded number of times). A null
// window paints every window.
void PaintAll(HWND window = nullptr);

// The window's own surface, row-major, top row first, COLORREF values;
// empty (with 0 x 0) for a bad window.
std::vector<COLORREF> SurfacePixels(HWND window, int* width, int* height);
// One pixel of the window's surface; CLR_INVALID outside it.
COLORREF PixelAt(HWND window, int x, int y);

// The window's surface with its visible children drawn over it in z-order,
// each clipped to its parent: what a screen would show of the window.
// Paints nothing; call PaintAll first for an up-to-date picture.
std::vector<COLORREF> Capture(HWND window, int* width, int* height);

// Whether something of the window is waiting to be painted.
bool HasPendingPaint(HWND window);

// The face and point size (at the display's pixels per inch) of a font, such
// as the one WM_GETFONT returns for a dialog; false for a handle that is not
// a font.
bool DialogFont(HFONT font, std::string* face, int* pointSize);

}  // namespace win32::testkit
