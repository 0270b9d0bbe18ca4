// Text: metrics, extents and drawing with the DC's selected font.
//
// Text bytes go through the ANSI code page to UTF-16 and each unit becomes
// one glyph, placed at the sum of the advances before it. Drawing maps each
// glyph's ink to surface pixels, clips to the surface (and to the caller's
// rectangle with ETO_CLIPPED) and paints in the text colour.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/gdi/font_raster.h"
#include "platform/win32/gdi/gdi_objects.h"

using namespace win32::gdi;

namespace {

// Longer texts are measured and drawn to this many characters.
constexpr int kMaxCharacters = 1 << 16;

// A DC whose font handle no longer names a font still gets a face: the description stays all zero
// and RealizeFont matches that instead. Every caller here already holds GdiMutex when it looks the
// object up.
RealizedFont* SelectedFont(const DeviceContext& dc) {
    Object* font = FindObject(dc.font);
    LOGFONTA description{};
    if (font && font->kind == Kind::Font) description = font->font.description;
    return RealizeFont(description);
}

// The pointer leads into the font object itself, so it is used only while the caller holds
// GdiMutex. Null makes callers treat the text as neither italic, underlined nor struck out.
const LOGFONTA* SelectedDescription(const DeviceContext& dc) {
    Object* font = FindObject(dc.font);
    return font && font->kind == Kind::Font ? &font->font.description : nullptr;
}

std::vector<char16_t> Decode(LPCSTR text, int count) {
    std::vector<char16_t> wide;
    if (!text || count <= 0) return wide;
    count = std::min(count, kMaxCharacters);
    // One unit per byte is enough room, because a code page 932 character of two bytes becomes a
    // single unit. Four bytes holding two such characters end with a size of 2 after the second
    // resize, and a failed conversion ends empty.
    wide.resize(static_cast<size_t>(count));
    int units = MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), count);
    wide.resize(static_cast<size_t>(std::max(units, 0)));
    return wide;
}

// On a monochrome DC the three channels are summed and split at about half of 765: grey 128 sums
// to 384 and turns white, grey 127 sums to 381 and turns black. Otherwise only the top byte is
// dropped, keeping pixels in the surface's 0x00BBGGRR form.
COLORREF Reduce(const DeviceContext& dc, COLORREF colour) {
    if (!dc.monochrome) return colour & 0x00FFFFFF;
    int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
    return sum >= 384 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// 'area' cut to the surface and, when given, to 'clip'; false when empty.
bool Limit(const DeviceContext& dc, const RECT* clip, RECT* area) {
    if (!dc.surface) return false;
    RECT r = *area;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, dc.surface->width);
    r.bottom = std::min<LONG>(r.bottom, dc.surface->height);
    // The caller's rectangle can only shrink an area already inside the surface, so the painting
    // loops index rows without further checks.
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    *area = r;
    return r.left < r.right && r.top < r.bottom;
}

// Takes the DC's colour as it is and reduces it here, whereas PaintGlyph expects a colour already
// reduced, so that ExtTextOutA reduces it once per string.
void FillArea(DeviceContext& dc, RECT area, const RECT* clip, COLORREF colour) {
    if (!Limit(dc, clip, &area)) return;
    COLORREF painted = Reduce(dc, colour);
    for (int y = area.top; y < area.bottom; ++y)
        std::fill(dc.surface->Row(y) + area.left, dc.surface->Row(y) + area.right, painted);
}

void PaintGlyph(DeviceContext& dc, const Glyph& glyph, int penX, int baseline, const RECT* clip, COLORREF colour) {
    if (glyph.width <= 0 || glyph.height <= 0) return;
    // The glyph's top counts upwards from the baseline: with the baseline at 20 and a top of 12,
    // the first ink row lands on surface row 8.
    long long left = static_cast<long long>(penX) + glyph.left, top = static_cast<long long>(baseline) - glyph.top;
    // Staying within half the int range leaves room to add the glyph's width and height without
    // overflowing a LONG.
    if (left > INT32_MAX / 2 || left < INT32_MIN / 2 || top > INT32_MAX / 2 || top < INT32_MIN / 2) return;
    RECT area{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + glyph.width),
              static_cast<LONG>(top + glyph.height)};
    if (!Limit(dc, clip, &area)) return;
    for (int y = area.top; y < area.bottom; ++y) {
        // Ink is indexed from the unclipped corner, so a glyph cut by the surface keeps its shape:
        // with top at -3, painting starts at surface row 0 with ink row 3.
        const uint8_t* ink = glyph.bits.data() + static_cast<size_t>(y - top) * glyph.width;
        COLORREF* row = dc.surface->Row(y);
        for (int x = area.left; x < area.right; ++x)
            if (ink[x - left]) row[x] = colour;
    }
}

// The width of the text: the sum of its advances (or of the caller's).
long long Width(RealizedFont* font, const std::vector<char16_t>& text, const INT* advances) {
    long long width = 0;
    for (size_t i = 0; i < text.size(); ++i) width += advances ? advances[i] : GlyphOf(font, text[i]).advance;
    return width;
}

}  // namespace

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record || !metrics) return FALSE;
    const LOGFONTA* description = SelectedDescription(*record);
    const FontMetrics& m = MetricsOf(SelectedFont(*record));
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = m.Height();
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    metrics->tmWeight = m.weight;
    metrics->tmOverhang = m.overhang;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    // Italic, underline and strikeout report what the font's description asked for, not what the
    // matched face offers.
    metrics->tmItalic = description ? description->lfItalic : 0;
    metrics->tmUnderlined = description ? description->lfUnderline : 0;
    metrics->tmStruckOut = description ? description->lfStrikeOut : 0;
    // A fixed-pitch face gives 0x36 and a variable-pitch one 0x27.
    metrics->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                                  (m.fixedPitch ? FF_MODERN : FF_SWISS));
    metrics->tmCharSet = m.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    // Null text is accepted with a count of 0, which measures as width 0 and the full cell height.
    if (!record || !size || count < 0 || (!text && count > 0)) {
        if (!record)
            SetLastError(ERROR_INVALID_HANDLE);
        else
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = SelectedFont(*record);
    long long width = Width(font, Decode(text, count), nullptr);
    size->cx = static_cast<LONG>(std::min<long long>(width, INT32_MAX));
    size->cy = MetricsOf(font).Height();
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* advances) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    // Decode takes an int, so a larger count is refused before the cast below could turn it
    // negative.
    if (!record || (!text && count > 0) || count > static_cast<UINT>(INT32_MAX)) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!record->surface) return TRUE;
    const RECT* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    // This runs before the return for empty text, so a call with a count of 0 still fills the
    // rectangle.
    if ((options & ETO_OPAQUE) && rect) FillArea(*record, *rect, nullptr, record->bkColour);

    std::vector<char16_t> wide = Decode(text, static_cast<int>(count));
    if (advances && wide.size() != count) advances = nullptr;  // units and bytes differ: the font's own advances
    if (wide.empty()) return TRUE;
    RealizedFont* font = SelectedFont(*record);
    const FontMetrics& m = MetricsOf(font);
    long long width = Width(font, wide, advances);
    RECT cells{x, y, static_cast<LONG>(std::clamp<long long>(x + width, INT32_MIN, INT32_MAX)), y + m.Height()};
    // The background goes down before any glyph, since a glyph's ink may reach outside its own
    // cell and must not be covered by a later fill.
    if (record->bkMode == OPAQUE) FillArea(*record, cells, clip, record->bkColour);

    COLORREF ink = Reduce(*record, record->textColour);
    int baseline = y + m.ascent;
    long long pen = x;
    // The pen is kept in 64 bits and drawing stops once it leaves half the int range, which keeps
    // the cast to int exact.
    for (size_t i = 0; i < wide.size() && pen < INT32_MAX / 2 && pen > INT32_MIN / 2; ++i) {
        const Glyph& glyph = GlyphOf(font, wide[i]);
        PaintGlyph(*record, glyph, static_cast<int>(pen), baseline, clip, ink);
        pen += advances ? advances[i] : glyph.advance;
    }
    const LOGFONTA* description = SelectedDescription(*record);
    if (description && description->lfUnderline) {
        // The underline offset runs down from the baseline and the strikeout offset up: with the
        // baseline at 20, offsets of 2 and 5 start the lines at rows 22 and 15. Both span the
        // whole advance width, not just the ink.
        RECT line{x, baseline + m.underlineOffset, cells.right, baseline + m.underlineOffset + m.underlineThickness};
        FillArea(*record, line, clip, record->textColour);
    }
    if (description && description->lfStrikeOut) {
        RECT line{x, baseline - m.strikeOffset, cells.right, baseline - m.strikeOffset + m.underlineThickness};
        FillArea(*record, line, clip, record->textColour);
    }
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    // Checked before the cast to unsigned, and before the DC is looked up, so a negative count
    // reports a bad parameter even for a bad DC. The mutex is left to ExtTextOutA.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
