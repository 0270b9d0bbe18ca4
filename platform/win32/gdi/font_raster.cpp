// Matching font descriptions to installed faces and rasterising their glyphs.
//
// A description's face goes to fontconfig first as asked; behind it come the
// faces a classic display substitutes for one it lacks (Arial for Western
// text, MS Gothic for Japanese), which fontconfig's own aliases turn into the
// metric-compatible faces installed with the project (Liberation Sans, IPA
// Gothic), and last the generic sans-serif. So "MS Sans Serif" is drawn with
// Liberation Sans on every machine set up by scripts/setup.sh.
//
// fontconfig prefers the newest version of a family, so another package's
// later version beside the setup's (Liberation Sans 2 beside 1.07) would
// change every panel's text. Unless the face asked for is itself installed,
// the face is the setup's own, found by its family and the major version of
// its files; fontconfig's match stands only when the setup's face is absent.
//
// Metrics follow the face's OS/2 table as a classic display reads it: the
// ascent and descent are its Windows ascent and descent scaled to the em and
// rounded, so an 11-pixel Arial-compatible face is 12 pixels high. Glyphs
// are hinted for monochrome output and rendered one bit a pixel.
//
// Realized fonts and glyphs are cached. The caches are bounded: past
// kMaxFonts fonts or kMaxGlyphBytes bytes of glyphs they are emptied and
// refilled on demand, so any sequence of sizes and texts stays in bounded
// memory.
#include "platform/win32/gdi/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/win32/kernel/ansi_code_page.h"

namespace win32::gdi {

namespace {

// Turns a LOGFONTA into a cached RealizedFont and serves its metrics and one-bit glyphs.
// RealizeFont normalises the description into a FontKey; on a miss, Load asks Choose for a font
// file, opens it with FreeType, sets the pixel size and reads the metrics. Glyphs are rendered
// later, when GlyphFor first meets a character. Size must run before ReadMetrics, which depends on
// the em size and the winMetrics_ flag it leaves behind. If any step of loading fails, the font
// stays usable with estimated metrics and blank glyphs.
constexpr int kMaxPixels = 512;
constexpr int kDefaultCellHeight = 16;
constexpr size_t kMaxFonts = 32;
// Applied to each RealizedFont separately, so the worst case over the whole cache is about
// kMaxFonts times this, 256 MiB, plus a glyph for each font.
constexpr size_t kMaxGlyphBytes = 8u << 20;
constexpr FT_Fixed kItalicShear = 0x3333;  // 0.2: the slant given to a face without an italic

// UTF-8 of a face name given in the ANSI code page.
std::string FaceUtf8(const char* face, size_t size) {
    size_t length = 0;
    while (length < size && face[length]) ++length;
    std::string out;
    if (length == 0) return out;
    WCHAR wide[LF_FACESIZE];
    // The name may fill its whole field with no terminator, so the measured length is passed. A
    // failed conversion gives 0 units and an empty name, which Choose treats as no request for a
    // face.
    int units = MultiByteToWideChar(CP_ACP, 0, face, static_cast<int>(length), wide, LF_FACESIZE);
    for (int i = 0; i < units; ++i) {
        char32_t c = wide[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three-byte form: U+3042 becomes E3 81 82.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5); }

struct Library {
    FT_Library freetype = nullptr;
    FcConfig* config = nullptr;
};

Library* LoadedLibrary = nullptr;

// fontconfig keeps caches that only FcFini frees; at exit they go, and no
// face is chosen after that.
void CloseFontconfig() {
    if (!LoadedLibrary || !LoadedLibrary->config) return;
    // The configuration goes before FcFini, which tears down the caches it refers to. With config
    // null, a later Choose returns false instead of using freed data.
    FcConfigDestroy(LoadedLibrary->config);
    LoadedLibrary->config = nullptr;
    FcFini();
}

Library& TheLibrary() {
    // Built once, on first use, and not deleted. A library that fails to start leaves its pointer
    // null, which Load and Choose test before using it.
    static Library* library = [] {
        auto* made = new Library;
        if (FT_Init_FreeType(&made->freetype) != 0) made->freetype = nullptr;
        made->config = FcInitLoadConfigAndFonts();
        LoadedLibrary = made;
        std::atexit(CloseFontconfig);
        return made;
    }();
    return *library;
}

struct FaceChoice {
    std::string file;
    int index = 0;
    std::string family;
    bool boldFace = false;
    bool italicFace = false;
    bool asked = false;  // the face is of the family asked for, not a substitute
};

// A face scripts/setup.sh installs: its family and its files' major version
// (the font header's revision, which fontconfig reports as 16.16).
struct SetupFace {
    const char* family;
    int majorVersion;
};
constexpr SetupFace kWesternFace{"Liberation Sans", 1};  // fonts-liberation 1.07
constexpr SetupFace kJapaneseFace{"IPAGothic", 3};       // fonts-ipafont-gothic 003.03

// Whether fontconfig's 'match' is a face of the family 'face' itself, under
// any of its names, rather than a substitute.
bool IsFamily(FcPattern* match, const std::string& face) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (family && FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(face.c_str())) == 0) return true;
    return false;
}

// What fontconfig chooses for the face, weight, slant and script; false
// when it finds nothing at all.
bool Choose(const std::string& face, bool bold, bool italic, bool japanese, FaceChoice* choice) {
    Library& library = TheLibrary();
    if (!library.config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!face.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    static const char* const western[] = {"Arial", "Liberation Sans", "sans-serif", nullptr};
    static const char* const gothic[] = {"MS Gothic", "IPAGothic", "VL Gothic", "sans-serif", nullptr};
    for (const char* const* fallback = japanese ? gothic : western; *fallback; ++fallback)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(*fallback));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(library.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(library.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        choice->file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &choice->index);
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            choice->family = reinterpret_cast<const char*>(family);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        choice->boldFace = weight >= FC_WEIGHT_DEMIBOLD;
        choice->italicFace = slant != FC_SLANT_ROMAN;
        choice->asked = !face.empty() && IsFamily(match, face);
    }
    FcPatternDestroy(match);
    return found;
}

struct FontKey {
    std::string face;
    int height;
    int width;
    int weight;
    bool italic;
    bool japanese;
    bool Bold() const { return weight >= FW_SEMIBOLD; }
    bool operator<(const FontKey& o) const {
        // The comparison must cover every field. One left out would make two different
        // descriptions share a cached font.
        return std::tie(face, height, width, weight, italic, japanese) <
               std::tie(o.face, o.height, o.width, o.weight, o.italic, o.japanese);
    }
};

}  // namespace

// The file of 'wanted' nearest in weight and slant (ties: the first path in
// order, so that copies of a face choose alike); false when none is installed.
bool FindSetupFace(const SetupFace& wanted, bool bold, bool italic, FaceChoice* choice) {
    Library& library = TheLibrary();
    if (!library.config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_FONTVERSION, nullptr);
    if (!pattern || !objects) {
        if (pattern) FcPatternDestroy(pattern);
        if (objects) FcObjectSetDestroy(objects);
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.family));
    FcFontSet* set = FcFontList(library.config, pattern, objects);
    FcPatternDestroy(pattern);
    FcObjectSetDestroy(objects);
    if (!set) return false;
    int best = -1;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* face = set->fonts[i];
        FcChar8* file = nullptr;
        int version = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch || !file ||
            FcPatternGetInteger(face, FC_FONTVERSION, 0, &version) != FcResultMatch ||
            (version >> 16) != wanted.majorVersion)
            continue;
        FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(face, FC_SLANT, 0, &slant);
        FcPatternGetInteger(face, FC_INDEX, 0, &index);
        const bool boldFace = weight >= FC_WEIGHT_DEMIBOLD, italicFace = slant != FC_SLANT_ROMAN;
        const int miss = (boldFace != bold ? 2 : 0) + (italicFace != italic ? 1 : 0);
        const std::string path = reinterpret_cast<const char*>(file);
        if (best >= 0 && (miss > best || (miss == best && path >= choice->file))) continue;
        best = miss;
        choice->file = path;
        choice->index = index;
        choice->family = wanted.family;
        choice->boldFace = boldFace;
        choice->italicFace = italicFace;
    }
    FcFontSetDestroy(set);
    return best >= 0;
}

// The face a description is drawn with: the one asked for when it is
// installed, else the setup's, else whatever fontconfig finds.
bool ChooseFace(const std::string& face, bool bold, bool italic, bool japanese, FaceChoice* choice) {
    const SetupFace& setup = japanese ? kJapaneseFace : kWesternFace;
    const bool matched = Choose(face, bold, italic, japanese, choice);
    const bool askedForSetup = FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(face.c_str()),
                                                  reinterpret_cast<const FcChar8*>(setup.family)) == 0;
    if (matched && choice->asked && !askedForSetup) return true;
    FaceChoice own;
    if (!FindSetupFace(setup, bold, italic, &own)) return matched;
    *choice = own;
    return true;
}

class RealizedFont {
public:
    ~RealizedFont() {
        if (face_) FT_Done_Face(face_);
    }

    void Load(const FontKey& key) {
        metrics_.weight = key.weight;
        metrics_.japanese = key.japanese;
        FaceChoice choice;
        Library& library = TheLibrary();
        if (library.freetype && ChooseFace(key.face, key.Bold(), key.italic, key.japanese, &choice) &&
            FT_New_Face(library.freetype, choice.file.c_str(), choice.index, &face_) == 0) {
            family_ = choice.family;
            embolden_ = key.Bold() && !choice.boldFace && FT_IS_SCALABLE(face_);
            slant_ = key.italic && !choice.italicFace && FT_IS_SCALABLE(face_);
            if (Size(key)) {
                ReadMetrics();
                return;
            }
            FT_Done_Face(face_);
            face_ = nullptr;
        }
        // No face can be loaded: text still measures, from the size alone.
        int em =
            key.height < 0 ? std::min(-key.height, kMaxPixels) : std::max(1, std::min(key.height, kMaxPixels) * 4 / 5);
        metrics_.ascent = std::max(1, em * 4 / 5);
        metrics_.descent = std::max(0, em - metrics_.ascent);
        metrics_.averageWidth = metrics_.maxWidth = std::max(1, em / 2);
        blankAdvance_ = metrics_.averageWidth;
    }

    const FontMetrics& Metrics() const { return metrics_; }
    const char* Family() const { return family_.c_str(); }

    const Glyph& GlyphFor(char16_t character) {
        auto found = glyphs_.find(character);
        if (found != glyphs_.end()) return found->second;
        // Tested before inserting, so the total can pass the limit by one glyph. References handed
        // out earlier survive later insertions into the map, but not this clear.
        if (glyphBytes_ > kMaxGlyphBytes) {
            glyphs_.clear();
            glyphBytes_ = 0;
        }
        Glyph& glyph = glyphs_[character];
        // The entry is stored even if rendering fails, so a character that cannot be drawn is not
        // tried again on each use.
        Render(character, &glyph);
        glyphBytes_ += glyph.bits.size() + sizeof(Glyph);
        return glyph;
    }

private:
    // Sets the pixel size for the key's height and width; false when the
    // face has no usable size.
    bool Size(const FontKey& key) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        winMetrics_ = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
        double units = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
        double cellUnits =
            winMetrics_ ? double(os2->usWinAscent) + os2->usWinDescent : double(face_->ascender) - face_->descender;
        if (cellUnits <= 0) cellUnits = units;
        int cell = key.height == 0 ? kDefaultCellHeight : key.height;
        int em = cell < 0 ? -cell : Round(cell * units / cellUnits);
        em = std::clamp(em, 1, kMaxPixels);
        int emWide = em;
        if (key.width > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            emWide = std::clamp(Round(key.width * units / os2->xAvgCharWidth), 1, kMaxPixels);
        if (!FT_IS_SCALABLE(face_)) {
            if (face_->num_fixed_sizes <= 0 || FT_Select_Size(face_, 0) != 0) return false;
        } else if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(emWide), static_cast<FT_UInt>(em)) != 0) {
            return false;
        }
        em_ = em;
        return true;
    }

    void ReadMetrics() {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        double scale = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0 ? double(em_) / face_->units_per_EM : 0;
        FontMetrics& m = metrics_;
        if (scale > 0 && winMetrics_) {
            m.ascent = Round(os2->usWinAscent * scale);
            m.descent = Round(os2->usWinDescent * scale);
            const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
            if (hhea) {
                double gap = double(hhea->Ascender) - hhea->Descender + hhea->Line_Gap -
                             (double(os2->usWinAscent) + os2->usWinDescent);
                m.externalLeading = std::max(0, Round(gap * scale));
            }
        } else {
            m.ascent = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
            m.descent = static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
        }
        m.ascent = std::max(m.ascent, 1);
        m.descent = std::max(m.descent, 0);
        m.internalLeading = std::max(0, m.Height() - em_);
        if (scale > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            m.averageWidth = std::max(1, Round(os2->xAvgCharWidth * scale * face_->size->metrics.x_ppem /
                                               std::max<int>(1, face_->size->metrics.y_ppem)));
        else
            m.averageWidth = std::max(1, static_cast<int>(face_->size->metrics.max_advance >> 6) / 2);
        m.maxWidth = std::max(m.averageWidth, static_cast<int>((face_->size->metrics.max_advance + 63) >> 6));
        m.fixedPitch = FT_IS_FIXED_WIDTH(face_);
        if (embolden_) {
            m.overhang = 1;
            m.averageWidth += 1;
            m.maxWidth += 1;
        }
        if (scale > 0 && face_->underline_thickness > 0) {
            m.underlineThickness = std::max(1, Round(face_->underline_thickness * scale));
            m.underlineOffset = std::max(1, Round(-face_->underline_position * scale));
        } else {
            m.underlineOffset = std::max(1, m.descent / 2);
        }
        m.strikeOffset =
            os2 && os2->version != 0xFFFF && scale > 0 ? Round(os2->yStrikeoutPosition * scale) : m.ascent / 3;
    }

    void Render(char16_t character, Glyph* glyph) {
        if (!face_) {
            glyph->advance = blankAdvance_;
            return;
        }
        FT_Matrix shear{0x10000, slant_ ? kItalicShear : 0, 0, 0x10000};
        FT_Set_Transform(face_, &shear, nullptr);
        FT_UInt index = FT_Get_Char_Index(face_, character);
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0 && FT_Load_Glyph(face_, 0, FT_LOAD_TARGET_MONO) != 0)
            return;
        FT_GlyphSlot slot = face_->glyph;
        if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 1 << 6);
        glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6) + (embolden_ ? 1 : 0);
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = static_cast<int>(bitmap.width);
        glyph->height = static_cast<int>(bitmap.rows);
        glyph->bits.assign(static_cast<size_t>(glyph->width) * glyph->height, 0);
        for (int y = 0; y < glyph->height; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph->width; ++x) {
                bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO   ? (row[x / 8] >> (7 - x % 8)) & 1
                           : bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] >= 128
                                                                     : false;
                glyph->bits[static_cast<size_t>(y) * glyph->width + x] = ink ? 1 : 0;
            }
        }
    }

    FT_Face face_ = nullptr;
    std::string family_;
    bool embolden_ = false;
    bool slant_ = false;
    bool winMetrics_ = false;
    int em_ = 1;
    int blankAdvance_ = 1;
    FontMetrics metrics_;
    // Owned by the font, so glyph references end with it when RealizeFont empties its cache.
    std::unordered_map<char16_t, Glyph> glyphs_;
    size_t glyphBytes_ = 0;
};

RealizedFont* RealizeFont(const LOGFONTA& font) {
    // The map is not destroyed at exit, so its faces are not released during static destruction.
    static auto* cache = new std::map<FontKey, std::unique_ptr<RealizedFont>>;
    // DEFAULT_CHARSET follows the ANSI code page, so the same description can realise differently
    // under another code page. The flag is part of the key for that reason.
    bool japanese = font.lfCharSet == SHIFTJIS_CHARSET ||
                    (font.lfCharSet == DEFAULT_CHARSET && IsDoubleByteCodePage(AnsiCodePage()));
    // Normalising here lets equivalent descriptions share one entry: a negative width becomes 0, a
    // weight of 0 or less becomes FW_NORMAL, and any nonzero italic becomes true. The clamps also
    // keep the later arithmetic in range.
    FontKey key{FaceUtf8(font.lfFaceName, sizeof font.lfFaceName),
                std::clamp<LONG>(font.lfHeight, -kMaxPixels * 4, kMaxPixels * 4),
                std::clamp<LONG>(font.lfWidth, 0, kMaxPixels * 4),
                font.lfWeight <= FW_DONTCARE ? FW_NORMAL : std::min<int>(font.lfWeight, 1000),
                font.lfItalic != 0,
                japanese};
    auto found = cache->find(key);
    if (found != cache->end()) return found->second.get();
    // Emptying the cache destroys the fonts in it, so pointers from earlier calls dangle. This
    // happens on a miss with kMaxFonts entries present, not on a hit.
    if (cache->size() >= kMaxFonts) cache->clear();
    auto made = std::make_unique<RealizedFont>();
    made->Load(key);
    return cache->emplace(key, std::move(made)).first->second.get();
}

const FontMetrics& MetricsOf(RealizedFont* font) { return font->Metrics(); }
const Glyph& GlyphOf(RealizedFont* font, char16_t character) { return font->GlyphFor(character); }
const char* FamilyOf(RealizedFont* font) { return font->Family(); }

}  // namespace win32::gdi
