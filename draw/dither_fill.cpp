// The dithered fill: one row of the pattern is held as an RGB strip, as the
// frame library describes such a row, converted to the display's pixels and
// repeated over the rectangle as a pattern brush.
#include "draw/dither_fill.h"

#include "frame/frame_library.h"

// Pixels in one row of the pattern.
static const int kPatternWidth = 8;
// The frame library's code for RGB rows: three bytes a pixel, blue first.
static const FRMDATATYPE kRgbType = (FRMDATATYPE)3;

// One row of pattern pixels with the type information that says how they
// are stored.
struct DitherStrip {
    FRMTYPEINFO typeInfo;
    _rgb pixels[kPatternWidth];
};

// The display's pixels for one strip: 0x00RRGGBB each.
struct DisplayRow {
    FRMTYPEINFO typeInfo;
    DWORD pixels[kPatternWidth];
};

// Every strip pixel holds the colour: on a true-colour display no mixing of
// neighbours is needed to reach it.
static void FillStrip(DitherStrip* strip, COLORREF colour) {
    for (int x = 0; x < kPatternWidth; ++x) {
        strip->pixels[x].red = GetRValue(colour);
        strip->pixels[x].green = GetGValue(colour);
        strip->pixels[x].blue = GetBValue(colour);
    }
}

// A true-colour display shows each strip pixel as it is. The display row
// takes over the strip's colour map, so that a strip that has one is shown
// through it; an RGB strip has none, and then neither has the display row.
static void ConvertForDisplay(DitherStrip* strip, DisplayRow* row) {
    FrameCopyColorMap(row->typeInfo.colorMap, strip->typeInfo.colorMap);
    for (int x = 0; x < kPatternWidth; ++x) {
        const _rgb* p = &strip->pixels[x];
        row->pixels[x] = ((DWORD)p->red << 16) | ((DWORD)p->green << 8) | (DWORD)p->blue;
    }
}

// A brush repeating the display row; null when it cannot be made.
static HBRUSH CreateRowBrush(const DisplayRow* row) {
    HBITMAP bitmap = CreateBitmap(kPatternWidth, 1, 1, 32, row->pixels);
    if (!bitmap) return 0;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

void DitherFill(HDC dc, const RECT* rect, COLORREF colour) {
    if (!dc || !rect || rect->right < rect->left || rect->bottom < rect->top) return;
    FRMTYPEINFO rgb;
    FrameSetTypeInfo(&rgb, kRgbType, 0);
    DitherStrip strip = {FRMTYPEINFO(rgb), {}};
    DisplayRow row = {FRMTYPEINFO(rgb), {}};
    FillStrip(&strip, colour);
    ConvertForDisplay(&strip, &row);
    HBRUSH brush = CreateRowBrush(&row);
    if (!brush) return;
    RECT exclusive = {rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    FillRect(dc, &exclusive, brush);
    DeleteObject(brush);
}
