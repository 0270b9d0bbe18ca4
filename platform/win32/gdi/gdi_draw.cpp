// Drawing: rectangle fills and frames, lines, pixels and block transfers.
//
// Every operation maps to surface pixels, clips to the surface, returns early
// when nothing is left, then walks the rows.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/gdi/gdi_objects.h"

using namespace win32::gdi;

namespace {

// On a monochrome bitmap every colour becomes black or white.
COLORREF Reduce(const DeviceContext& dc, COLORREF colour) {
    // Clearing the top byte keeps painted pixels distinct from CLR_INVALID, which BitBlt uses as
    // its mark for "no source pixel".
    if (!dc.monochrome) return colour & 0x00FFFFFF;
    int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
    // The threshold lies just above half of the largest sum, 765: a grey of 128 sums to 384 and
    // turns white, while 127 sums to 381 and turns black.
    return sum >= 384 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// The rectangle cut to the surface; false when nothing is left.
bool Clip(const DeviceContext& dc, RECT& r) {
    // A DC may have no surface, and then nothing can be drawn. Otherwise the caller's rectangle is
    // changed in place: on a surface 8 wide, columns -5 to 10 become 0 to 8, the right edge being
    // exclusive.
    if (!dc.surface) return false;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, dc.surface->width);
    r.bottom = std::min<LONG>(r.bottom, dc.surface->height);
    return r.left < r.right && r.top < r.bottom;
}

// The colour a brush paints at surface pixel (x, y), both non-negative.
COLORREF BrushColour(const DeviceContext& dc, const Brush& brush, int x, int y) {
    if (brush.style != BrushStyle::Pattern) return brush.colour;
    // The pattern is anchored at the surface's origin, not at the rectangle being filled, so
    // neighbouring fills join without a seam. With a pattern 8 wide, x = 10 reads column 2. A
    // negative coordinate would give a negative remainder and index outside the pattern.
    COLORREF pixel = brush.pattern[static_cast<size_t>(y % brush.height) * brush.width + x % brush.width];
    // The DC's colours are looked up at each fill, so one monochrome brush can paint differently
    // after the text or background colour changes.
    if (brush.monochrome) return pixel ? dc.bkColour : dc.textColour;
    return pixel;
}

// The rectangle is taken by value because Clip cuts it. Clipping first also guarantees the
// non-negative coordinates that BrushColour needs.
void Fill(DeviceContext& dc, const Brush& brush, RECT r) {
    if (brush.style == BrushStyle::Null || !Clip(dc, r)) return;
    for (int y = r.top; y < r.bottom; ++y) {
        COLORREF* row = dc.surface->Row(y);
        for (int x = r.left; x < r.right; ++x) row[x] = Reduce(dc, BrushColour(dc, brush, x, y));
    }
}

// Does its own clipping, so callers may pass points outside the surface, but the DC must have a
// surface.
void Plot(DeviceContext& dc, int x, int y, COLORREF colour) {
    if (x < 0 || y < 0 || x >= dc.surface->width || y >= dc.surface->height) return;
    dc.surface->Row(y)[x] = Reduce(dc, colour);
}

// A one-pixel line from 'from' towards 'to', every point but 'to' itself
// (Bresenham's stepping, the same pixels whichever the direction along an axis
// or diagonal).
void Line(DeviceContext& dc, const Pen& pen, POINT from, POINT to) {
    if (pen.style == PS_NULL || !dc.surface) return;
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    // dy is held negative, so a single error term serves both axes. From (0,0) to (3,1), dx is 3,
    // dy is -1 and the error starts at 2; the pixels painted are (0,0), (1,0) and (2,1).
    int error = dx + dy;
    int x = from.x, y = from.y;
    // When both ends are the same point the loop never runs and nothing is painted; Rectangle has
    // to allow for that.
    while (x != to.x || y != to.y) {
        Plot(dc, x, y, pen.colour);
        // Taken once before either step, so that both tests judge the same error. Both may pass,
        // which makes a diagonal move.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Goes through FindObject, so a system colour value such as (HBRUSH)(COLOR_x + 1) works as a brush
// here too.
const Brush* BrushOf(HBRUSH handle) {
    Object* object = FindKind(handle, Kind::Brush);
    return object ? &object->brush : nullptr;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    const Brush* paint = BrushOf(brush);
    if (!record || !paint || !rect) return 0;
    // Still reports success when the rectangle is empty or wholly outside the surface; only a bad
    // handle or a null rectangle returns 0.
    Fill(*record, *paint, *rect);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    const Brush* paint = BrushOf(brush);
    if (!record || !paint || !rect) return 0;
    const RECT& r = *rect;
    // Without this test an empty rectangle would still get ink, since the strips below are made
    // one pixel thick whatever the size: with left and right both 5, the left strip would cover
    // column 5.
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    Fill(*record, *paint, RECT{r.left, r.top, r.right, r.top + 1});
    Fill(*record, *paint, RECT{r.left, r.bottom - 1, r.right, r.bottom});
    Fill(*record, *paint, RECT{r.left, r.top, r.left + 1, r.bottom});
    Fill(*record, *paint, RECT{r.right - 1, r.top, r.right, r.bottom});
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // The selected handles are used without a null check. This relies on DeleteObject refusing an
    // object while its selection count is above zero, and on stock objects staying in the table.
    const Pen& pen = FindObject(record->pen)->pen;
    const Brush& brush = FindObject(record->brush)->brush;
    bool outlined = pen.style != PS_NULL;
    // With an outline the fill stays one pixel inside it: for 0 to 10 the fill covers 1 to 8 and
    // the outline runs along 0 and 9. A rectangle too thin for an interior gives an empty fill,
    // which Clip rejects.
    int inset = outlined ? 1 : 0;
    Fill(*record, brush, RECT{left + inset, top + inset, right - inset, bottom - inset});
    if (outlined && right - left >= 1 && bottom - top >= 1) {
        // The outline runs along the last column and row inside the rectangle.
        POINT corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
        // Line leaves out its end point, so each side paints its own starting corner and the next
        // side paints the one it stops at.
        for (int i = 0; i < 4; ++i) Line(*record, pen, corners[i], corners[(i + 1) % 4]);
        // In a 1 by 1 rectangle all four corners coincide and no Line paints anything, so this
        // sets the single pixel.
        if (right - left == 1 || bottom - top == 1) Plot(*record, right - 1, bottom - 1, pen.colour);
    }
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return FALSE;
    Line(*record, FindObject(record->pen)->pen, record->position, POINT{x, y});
    // The position moves even when the pen is null or the line is off the surface. The end point
    // left unpainted here is the first pixel of the next LineTo.
    record->position = POINT{x, y};
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record || !record->surface || x < 0 || y < 0 || x >= record->surface->width || y >= record->surface->height) {
        return CLR_INVALID;
    }
    // The reduced colour is returned, so on a monochrome bitmap the result can differ from the
    // colour asked for.
    COLORREF painted = Reduce(*record, colour);
    record->surface->Row(y)[x] = painted;
    return painted;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record || !record->surface || x < 0 || y < 0 || x >= record->surface->width || y >= record->surface->height) {
        return CLR_INVALID;
    }
    return record->surface->Row(y)[x];
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return FALSE;
    RECT r{x, y, x + width, y + height};
    // A negative extent reaches back from the starting point: x = 10 with width -4 gives 10 to 6,
    // swapped to 6 to 10.
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    Brush solid;
    switch (rop) {
    case PATCOPY: Fill(*record, FindObject(record->brush)->brush, r); return TRUE;
    case BLACKNESS:
        solid.colour = RGB(0, 0, 0);
        Fill(*record, solid, r);
        return TRUE;
    case WHITENESS:
        solid.colour = RGB(255, 255, 255);
        Fill(*record, solid, r);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL BitBlt(HDC to, int x, int y, int width, int height, HDC from, int fromX, int fromY, DWORD rop) {
    // Must come before the lock: PatBlt takes the same mutex, which is not recursive, so calling
    // it with the lock held would deadlock.
    if (rop != SRCCOPY) return PatBlt(to, x, y, width, height, rop);
    std::lock_guard lock(GdiMutex());
    DeviceContext* target = FindDC(to);
    DeviceContext* source = FindDC(from);
    if (!target || !source || !target->surface || !source->surface) return FALSE;
    // Copy through a buffer so that overlapping copies within one surface work.
    std::vector<COLORREF> block(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            int sx = fromX + column, sy = fromY + row;
            bool inside = sx >= 0 && sy >= 0 && sx < source->surface->width && sy < source->surface->height;
            // Positions outside the source are marked with CLR_INVALID, and the second pass leaves
            // the target as it was there.
            block[static_cast<size_t>(row) * width + column] = inside ? source->surface->Row(sy)[sx] : CLR_INVALID;
        }
    }
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            COLORREF pixel = block[static_cast<size_t>(row) * width + column];
            // Plot clips to the target and reduces the colour if the target is monochrome.
            if (pixel != CLR_INVALID) Plot(*target, x + column, y + row, pixel);
        }
    }
    return TRUE;
}
