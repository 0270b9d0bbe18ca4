// Painting of the colour patch control in answer to WM_PAINT.
//
// The patch's colour comes from its window text when that is not empty (a
// first character, then a comma-separated triple: red, green, blue, or hue,
// saturation and lightness after an "H" or "h"), else from the colour
// stored in its extra bytes. A lower case first letter asks for a solid
// fill, any other first character for the dithered fill; an empty text fills
// solid with PTS_FLAT and dithered without it. Disabled and PTS_FLAT patches
// get a one-pixel black frame; the others get an open-cornered frame, a
// focus ring when they have the focus and WS_TABSTOP, and a raised or sunken
// bevel. None of these report failure: a drawing object that cannot be
// created leaves its part undrawn.
#pragma once

#include <windows.h>

// Paints the whole client area of the patch 'window'.
void PaintPatch(HWND window);

// Works out the colour of the patch 'window' whose style is 'style' into
// 'bytes' (blue, green, red) and returns nonzero when the patch asks for the
// dithered fill, 0 for a solid one. The text is read up to 259 bytes; an
// unreadable text counts as empty.
int ReadPatchColour(HWND window, LONG style, unsigned char* bytes);

// Fills 'rect' (right and bottom edges outside) with the colour held in
// 'bytes' as blue, green, red: solid when 'dithered' is 0, else through the
// dithered fill.
void FillPatchColor(HDC dc, const RECT* rect, const unsigned char* bytes, int dithered);

// Fills 'rect' with 'brush' drawn in the button face colour as background and
// the button shadow colour as text colour; the DC's colours are restored.
void FillPressed(HDC dc, const RECT* rect, HBRUSH brush);

// Draws the border just inside 'rect' with the cached pens: a frame with
// open corners, a focus ring inside it when 'focusRing' is nonzero, then a
// bevel, sunken when 'pressed' is nonzero and raised otherwise. The DC's pen
// is restored.
void DrawPatchBorder(HDC dc, const RECT* rect, int focusRing, int pressed);
