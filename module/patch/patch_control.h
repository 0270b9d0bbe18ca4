// The colour patch control, window class "patch": a swatch of colour that
// behaves like a push button.
//
// The left mouse button or the space bar presses it; while pressed it holds
// the mouse capture and looks pressed only while the pointer is over it. It
// tells its parent about a click (code 0) and a double click (code 1) with
// WM_COMMAND: the control id in the low word of wParam, the code in the high
// word, the patch in lParam. Its colour is its window text when that is not
// empty, else the colour value stored in its first four extra bytes.
//
// Only one patch in the process can be pressed at a time: the press state is
// module-wide and private to the control and its painting.
#pragma once

#include <windows.h>

// Patch style bit: the space bar does not press the patch, and it paints flat.
#define PTS_FLAT 0x0001

// Patch notification codes, in the high word of the WM_COMMAND wParam.
#define PATCH_CLICKED 0
#define PATCH_DOUBLECLICKED 1

// Registers "patch" for 'instance' with 'classStyle' | CS_DBLCLKS and four
// window extra bytes. Returns the class atom, or 0 when registration fails
// (for instance because the class is already registered for that instance).
ATOM PatchRegisterClass(HINSTANCE instance, UINT classStyle);

// Unregisters "patch" for 'instance'; a failure is ignored.
void PatchUnregisterClass(HINSTANCE instance);

// Stores the colour in the patch's extra bytes and empties its text, so
// that the stored colour shows; the patch is repainted before this returns.
// Cannot fail on a patch; a null window does nothing.
void PatchSetColor(HWND patch, BYTE red, BYTE green, BYTE blue);

// The window procedure of the class.
LRESULT CALLBACK PatchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
