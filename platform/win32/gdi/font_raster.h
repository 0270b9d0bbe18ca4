// Fonts as pixels: a font description matched to an installed face through
// fontconfig, its metrics, and its glyphs rasterised by FreeType without
// anti-aliasing. Private to GDI; every call expects GdiMutex() to be held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32::gdi {

// A font's metrics in whole pixels, as GetTextMetricsA reports them.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = FW_NORMAL;
    int overhang = 0;         // extra width of a bold made from a regular face
    int underlineOffset = 0;  // below the baseline
    int underlineThickness = 1;
    int strikeOffset = 0;   // above the baseline
    bool japanese = false;  // a double-byte face, chosen for code page 932 or SHIFTJIS_CHARSET
    bool fixedPitch = false;

    int Height() const { return ascent + descent; }
};

// One character's rasterised glyph: 'bits' holds width x height bytes, 1
// where the glyph has ink, rows top first; (left, top) place its top left
// relative to the pen position on the baseline (top counts upward).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

// The face a font description is drawn with, and its glyphs. Made on first
// use and kept for later calls; the returned pointer is valid until the next
// call to RealizeFont. Null only when no face at all can be loaded.
class RealizedFont;
RealizedFont* RealizeFont(const LOGFONTA& font);

const FontMetrics& MetricsOf(RealizedFont* font);
// The glyph of a UTF-16 unit; a character the face lacks gets its missing
// glyph box. Valid until the next call to RealizeFont.
const Glyph& GlyphOf(RealizedFont* font, char16_t character);

// The family name of the face chosen, for tests and notes.
const char* FamilyOf(RealizedFont* font);

}  // namespace win32::gdi
