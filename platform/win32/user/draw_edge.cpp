// DrawEdge and DrawFocusRect: the 3-D rings and the dotted focus frame that
// classic controls are drawn with.
#include <windows.h>

#include <algorithm>

namespace {

// Bitmaps and surfaces are at most this many pixels each way; a focus
// rectangle's sides are walked only inside that range.
constexpr LONG kMaxSide = 0x8000;

bool IsDC(HDC dc) {
    DWORD kind = GetObjectType(dc);
    return kind == OBJ_DC || kind == OBJ_MEMDC;
}

// One ring of an edge: the colour of its top and left sides, and of its
// bottom and right sides.
struct Ring {
    int topLeft;
    int bottomRight;
};

void Side(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int colour) {
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, GetSysColorBrush(colour));
}

// Top and left first, then bottom and right over the full length, so the
// bottom-left and top-right corners take the bottom and right colour.
void DrawRing(HDC dc, RECT* r, const Ring& ring, UINT flags) {
    if (r->right <= r->left || r->bottom <= r->top) return;
    if (flags & BF_TOP) Side(dc, r->left, r->top, r->right - 1, r->top + 1, ring.topLeft);
    if (flags & BF_LEFT) Side(dc, r->left, r->top, r->left + 1, r->bottom - 1, ring.topLeft);
    if (flags & BF_BOTTOM) Side(dc, r->left, r->bottom - 1, r->right, r->bottom, ring.bottomRight);
    if (flags & BF_RIGHT) Side(dc, r->right - 1, r->top, r->right, r->bottom, ring.bottomRight);
    if (flags & BF_LEFT) ++r->left;
    if (flags & BF_TOP) ++r->top;
    if (flags & BF_RIGHT) --r->right;
    if (flags & BF_BOTTOM) --r->bottom;
}

// BF_SOFT swaps the two top-left colours of a raised edge (the highlight
// outside, as push buttons have it) and of a sunken one.
Ring OuterRing(UINT edge, UINT flags) {
    if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT) return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDOUTER) return {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    return {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
}

Ring InnerRing(UINT edge, UINT flags) {
    if (flags & BF_MONO) return {COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT) return {COLOR_BTNFACE, COLOR_BTNFACE};
    bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDINNER) return {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    return {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

}  // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect || !IsDC(dc)) return FALSE;
    RECT inside = *rect;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) DrawRing(dc, &inside, OuterRing(edge, flags), flags);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) DrawRing(dc, &inside, InnerRing(edge, flags), flags);
    if ((flags & BF_MIDDLE) && inside.right > inside.left && inside.bottom > inside.top)
        FillRect(dc, &inside, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST) *rect = inside;
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect || !IsDC(dc)) return FALSE;
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    auto invert = [&](LONG x, LONG y) {
        if ((static_cast<long long>(x) - r.left + y - r.top) % 2 != 0) return;
        COLORREF pixel = GetPixel(dc, x, y);
        if (pixel != CLR_INVALID) SetPixel(dc, x, y, pixel ^ 0x00FFFFFF);
    };
    for (LONG x = std::max<LONG>(r.left, -1); x < std::min(r.right, kMaxSide); ++x) {
        invert(x, r.top);
        if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
    }
    for (LONG y = std::max<LONG>(r.top + 1, -1); y < std::min<LONG>(r.bottom - 1, kMaxSide); ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left) invert(r.right - 1, y);
    }
    return TRUE;
}
