// The dithered colour fill: covers a rectangle with a pattern whose average,
// on the display in use, is a given colour.
//
// Every display is treated as true colour (the layer's surfaces are 32 bits
// a pixel), where that pattern is the colour itself in every pixel.
#pragma once

#include <windows.h>

// Covers 'rect' of 'dc', right and bottom edges included, with the pattern of
// 'colour' (red in the low byte). An empty rectangle (right < left or bottom
// < top) draws nothing. When the pattern's objects cannot be created nothing
// is drawn and nothing is reported; no object is left behind either way.
void DitherFill(HDC dc, const RECT* rect, COLORREF colour);
