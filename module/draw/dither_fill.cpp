// The dithered fill: one row of the pattern is held as a strip described by
// the display's type information, turned into a bitmap and repeated over the
// rectangle as a pattern brush.
#include "draw/dither_fill.h"

#include "kelfrm40/frame_library.h"

// Pixels in one row of the pattern.
static const int kPatternWidth = 8;

// One row of pattern pixels and the type information that says how the
// display takes them.
struct DitherStrip {
    FRMTYPEINFO typeInfo;
    _rgb pixels[kPatternWidth];
};

// The strip for 'colour' on 'display'. A true-colour display takes colours
// as they are, so no pixel needs a neighbour to reach the colour: every
// pixel of the strip is the colour itself. The strip takes over the
// display's colour map with its type information; a true-colour display has
// none, so there is nothing to copy.
static void BuildStrip(DitherStrip* strip, FRMTYPEINFO* display, COLORREF colour) {
    FrameCopyColorMap(strip->typeInfo.colorMap, display->colorMap);
    for (int x = 0; x < kPatternWidth; ++x) {
        strip->pixels[x].red = GetRValue(colour);
        strip->pixels[x].green = GetGValue(colour);
        strip->pixels[x].blue = GetBValue(colour);
    }
}

// A brush repeating the strip, from a 32-bit bitmap of 0x00RRGGBB pixels;
// null when it cannot be made.
static HBRUSH CreateStripBrush(const DitherStrip* strip) {
    DWORD bits[kPatternWidth];
    for (int x = 0; x < kPatternWidth; ++x) {
        const _rgb* p = &strip->pixels[x];
        bits[x] = ((DWORD)p->red << 16) | ((DWORD)p->green << 8) | (DWORD)p->blue;
    }
    HBITMAP bitmap = CreateBitmap(kPatternWidth, 1, 1, 32, bits);
    if (!bitmap) return 0;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

void DitherFill(HDC dc, const RECT* rect, COLORREF colour) {
    if (!dc || !rect || rect->right < rect->left || rect->bottom < rect->top) return;
    // Every display counts as true colour: RGB, without a colour map.
    FRMTYPEINFO display;
    FrameSetTypeInfo(&display, FRM_DATATYPE_RGB, 0);
    DitherStrip strip = {FRMTYPEINFO(display), {}};
    BuildStrip(&strip, &display, colour);
    HBRUSH brush = CreateStripBrush(&strip);
    if (!brush) return;
    RECT exclusive = {rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    FillRect(dc, &exclusive, brush);
    DeleteObject(brush);
}
