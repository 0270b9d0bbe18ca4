// The format table: every file type, its codec and what the codec stores.
#include "formats.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pnm_form.h"

namespace images {

namespace {

// The length is tested first in each of these checks, so a head shorter than the signature is
// refused without reading past its end.
bool IsPng(const unsigned char* b, std::size_t n) { return n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0; }

// Classic and big TIFF, in either byte order.
bool IsTiff(const unsigned char* b, std::size_t n) {
    // The signatures hold a zero byte, so they are compared as four raw bytes and not as strings.
    // '*' is 42, the classic version number, and '+' is 43, the big one; the zero comes after it
    // in "II" (little-endian) files and before it in "MM" ones.
    return n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                      std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0);
}

// The start-of-image marker, then the 0xFF that opens whichever marker comes next.
bool IsJpeg(const unsigned char* b, std::size_t n) { return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// P1 to P7: every PNM kind, so that the codec names the ones it refuses.
bool IsPnm(const unsigned char* b, std::size_t n) { return n >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7'; }

bool IsWebP(const unsigned char* b, std::size_t n) {
    // Bytes 4 to 7 are the RIFF chunk's size, which differs from file to file, so they are
    // skipped.
    return n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0;
}

bool IsGif(const unsigned char* b, std::size_t n) {
    return n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0);
}

bool IsBmp(const unsigned char* b, std::size_t n) { return n >= 2 && b[0] == 'B' && b[1] == 'M'; }

// One bit a data type, so that a row can state a set of them with | and a check can test one with
// &.
constexpr unsigned kGrey = DataTypeBit(FRM_DATATYPE_GREY);
constexpr unsigned kRgb = DataTypeBit(FRM_DATATYPE_RGB);
constexpr unsigned kCmyk = DataTypeBit(FRM_DATATYPE_CMYK);

}  // namespace

// The codecs' entry points, each defined in its codec's files with the
// table's shapes (formats.h); a new codec adds its names here for its row.
OpenReader OpenPng, OpenTiff, OpenJpeg, OpenPnm, OpenBmp, OpenWebP, OpenGif;
// These declarations must stay outside the unnamed namespaces: inside one they would name
// functions local to this file, and the codecs' definitions would not be linked to them. GIF has
// no entry here because its row has a null writer.
CreateWriter CreatePng, CreateTiff, CreateJpeg, CreatePnm, CreateBmp, CreateWebP;

// One row a format: name, usage, extensions, signature, reader, writer,
// seeks, data types, data types with alpha, extra samples, pages read, pages
// written, depths, metadata, lossy, narrow names and what a name asks.
const std::vector<Format>& Formats() {
    // Built once, on the first call, and never changed, so the pointers and references the lookups
    // below return stay valid while the program runs. The values are matched to Format's fields by
    // position alone: a field added in the middle must be added to each row, or later values
    // shift. Rows that stop early leave the remaining fields at their defaults. The order of the
    // rows is also the order of the names in the lists made for messages.
    static const std::vector<Format> rows = {
        {"PNG",
         "grey, RGB, with or without alpha, 8 or 16-bit; palette and 1, 2, 4-bit\n"
         "grey are expanded exactly to RGB and grey; interlaced images are read whole;\n"
         "an animation's frames are pages, of which only the image is read (--page 1);\n"
         "a two-level result is written at 1 bit (grey) or as a 4-bit palette (RGB)",
         {"png"},
         IsPng,
         OpenPng,
         CreatePng,
         false,
         kGrey | kRgb,
         kGrey | kRgb,
         1,
         false,
         false,
         kDepth1 | kDepth8 | kDepth16,
         kResolution | kIccProfile | kExif | kXmp | kTextChunks,
         false,
         {},
         nullptr,
         0,
         false,
         true},
        {"TIFF",
         "every page; grey (1 to 16 bits, bilevel in G3 or G4 too), palette,\n"
         "RGB, CMYK (separated), YCbCr (as RGB, old-style JPEG too), unsigned\n"
         "samples only (signed, floating-point: exit 3); alpha\n"
         "associated or not; strips or tiles, interleaved or in planes; written\n"
         "page after page in strips at the input's depth, with its compression\n"
         "(none, LZW, Deflate, PackBits; G3 or G4 for bilevel; else LZW) or the\n"
         "one --compression names; a two-level grey page at 1 bit in G4, a\n"
         "two-level RGB one as RGB (with --compact, a 4-bit palette)",
         {"tif", "tiff"},
         IsTiff,
         OpenTiff,
         CreateTiff,
         true,
         kGrey | kRgb | kCmyk,
         kGrey | kRgb | kCmyk,
         kAnyExtraSamples,
         true,
         true,
         kDepth1 | kDepth8 | kDepth16,
         kResolution | kIccProfile | kXmp | kDescriptiveTags,
         false,
         {},
         nullptr,
         0,
         false,
         true},  // the level of Deflate
        {"JPEG",
         "grey, RGB, CMYK; CMYK keeps the input's convention (Adobe inverted or\n"
         "not); written at 4:4:4, quality 95 unless --quality",
         {"jpg", "jpeg", "jpe"},
         IsJpeg,
         OpenJpeg,
         CreateJpeg,
         false,
         kGrey | kRgb | kCmyk,
         0,
         0,
         false,
         false,
         kDepth8,
         kResolution | kIccProfile | kExif | kXmp,
         true,
         {},
         nullptr,
         65500,  // the JPEG library's limit (the format's is 65535)
         true},
        {"PNM",
         "PBM, PGM, PPM, binary and plain text, and PAM (black and white, grey,\n"
         "RGB, with or without alpha); any maxval; the images of one file are its\n"
         "pages; written back in the input's form and maxval (an image with alpha as PAM)",
         {"pnm", "pbm", "pgm", "ppm", "pam"},
         IsPnm,
         OpenPnm,
         CreatePnm,
         false,
         kGrey | kRgb,
         kGrey | kRgb,
         1,
         false,
         false,
         kDepth1 | kDepth8 | kDepth16,
         0,
         false,
         {{"pbm", kGrey, false}, {"pgm", kGrey, false}, {"ppm", kRgb, false}},
         PnmDescForName},
        {"BMP",
         "Windows bitmaps: 1, 4, 8-bit palette (grey when the palette is), 24 and\n"
         "32-bit, bottom-up or top-down; written as 8-bit grey, 24-bit RGB or\n"
         "32-bit RGB with alpha; a two-level result as 1-bit (grey) or 4-bit\n"
         "(RGB) palette indices",
         {"bmp", "dib"},
         IsBmp,
         OpenBmp,
         CreateBmp,
         false,
         kGrey | kRgb,
         kRgb,
         1,
         false,
         false,
         kDepth1 | kDepth8,
         kResolution,
         false,
         {}},
        {"WebP",
         "RGB with or without alpha; each frame of an animation a page, drawn as\n"
         "shown; written as one still image, lossless (colour under transparent\n"
         "pixels kept) unless --quality asks for lossy; grey as RGB",
         {"webp"},
         IsWebP,
         OpenWebP,
         CreateWebP,
         false,
         kGrey | kRgb,
         kGrey | kRgb,
         1,
         true,
         false,
         kDepth8,
         kIccProfile | kExif | kXmp,
         false,
         {},
         nullptr,
         16383,
         true},  // lossy at that quality
        {"GIF",
         "read only: each image of an animation a page, drawn as shown (offsets,\n"
         "disposal); palettes expanded to RGB or grey, transparency as alpha",
         {"gif"},
         IsGif,
         OpenGif,
         nullptr,
         false,
         kGrey | kRgb,
         kGrey | kRgb,
         1,
         true,
         false,
         kDepth1 | kDepth8,
         0,
         false,
         {}},
    };
    return rows;
}

// For names the program itself supplies: one without a row ends the process. A name that comes
// from a user belongs in FormatForName, which returns null instead.
const Format& FindFormat(const std::string& name) {
    const Format* format = FormatForName(name);
    if (format == nullptr) {
        std::fprintf(stderr, "internal error: no image format is named '%s'\n", name.c_str());
        std::abort();
    }
    return *format;
}

// The first row whose signature accepts the bytes wins. A head that is too short simply matches
// fewer formats: WebP needs 12 bytes, the most of any row, so pass at least that many when the
// file has them.
const Format* FormatForContent(const unsigned char* head, std::size_t n) {
    for (const Format& row : Formats())
        if (row.signature(head, n)) return &row;
    return nullptr;
}

// Only the name asked for is lowered, so the table's names must be written in lower case, and
// without a dot: "TIF" finds the TIFF row, ".tif" finds none.
const Format* FormatForName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Format& row : Formats())
        for (const char* candidate : row.names)
            if (lower == candidate) return &row;
    return nullptr;
}

// A dot before the last separator belongs to a directory: "scans.v2/page" has no extension and
// gives null, while "scans.v2/page.TIF" gives TIFF. A path that ends in a dot asks for the empty
// name, which no row has.
const Format* FormatForPath(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    return FormatForName(path.substr(dot + 1));
}

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Null means that the name sets no limit of its own, as with "pnm" and "pam"; it does not tell
// whether the name is one of the format's.
const NarrowName* FindNarrow(const Format& format, const std::string& name) {
    const std::string lower = Lower(name);
    for (const NarrowName& narrow : format.narrowNames)
        if (lower == narrow.name) return &narrow;
    return nullptr;
}

}  // namespace

// Tests the image against the limits of the extension, and on refusal builds a message that names
// the extensions that would do. An RGB image without alpha sent to "pgm" fails on its data type,
// and the advice becomes ".pnm, .ppm or .pam". 'problem' is set only when the result is false.
bool NameHolds(const Format& format, const std::string& name, const ImageDesc& desc, Problem* problem) {
    const NarrowName* narrow = FindNarrow(format, name);
    // True here says nothing about the format itself, whose own data types are not checked on this
    // path.
    if (narrow == nullptr) return true;
    if ((narrow->dataTypes & DataTypeBit(desc.dataType)) && (narrow->alpha || desc.extraSamples == 0)) return true;
    // The other names of the format that hold the image.
    std::vector<std::string> others;
    // A name without a narrow entry is judged by the whole format's limits. The refused name needs
    // no special case: it fails the same test again and so is not offered.
    for (const char* candidate : format.names) {
        const NarrowName* limit = FindNarrow(format, candidate);
        const unsigned types = limit != nullptr ? limit->dataTypes : format.dataTypes;
        const bool alpha = limit != nullptr ? limit->alpha : format.HoldsAlpha(desc.dataType);
        if ((types & DataTypeBit(desc.dataType)) && (alpha || desc.extraSamples == 0))
            others.push_back(std::string(".") + candidate);
    }
    std::string kinds;
    for (FRMDATATYPE type : {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK})
        if (narrow->dataTypes & DataTypeBit(type))
            kinds += std::string(kinds.empty() ? "" : " or ") + DataTypeName(type);
    std::string text = "a ." + Lower(name) + " file holds " + kinds + " images" +
                       (narrow->alpha ? "" : " without alpha") + "; this one is " + DataTypeName(desc.dataType);
    if (desc.extraSamples > 0) text += " with alpha";
    // The list can be empty, as for a CMYK image, which no PNM name holds; the message then ends
    // without advice.
    if (!others.empty()) text += ": name it " + JoinWithOr(others);
    problem->Set(Fault::Unsupported, text);
    return false;
}

// A narrow name is kept because it says what the file holds: "PPM" gives ".ppm". Any other name,
// "pam" included, gives the format's usual extension.
std::string ExtensionForName(const Format& format, const std::string& name) {
    std::string extension = ".";
    extension += FindNarrow(format, name) != nullptr ? Lower(name) : std::string(format.Extension());
    return extension;
}

std::string JoinWithOr(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before each item but the first, and the last one gets the "or": three
        // items read "a, b or c", two "a or b", and an empty list gives "".
        if (i > 0) list += i + 1 == items.size() ? " or " : ", ";
        list += items[i];
    }
    return list;
}

std::string FormatList(bool availableOnly) {
    std::vector<std::string> names;
    for (const Format& row : Formats())
        if (!availableOnly || row.Available()) names.push_back(row.name);
    return JoinWithOr(names);
}

namespace {

// 'taken' picks which flag of the row is tested, so one loop serves both lists below. A format
// without a writer is left out whatever its flags say.
std::string FormatsWhere(bool Format::*taken) {
    std::vector<std::string> names;
    for (const Format& row : Formats())
        if (row.Writable() && row.*taken) names.push_back(row.name);
    return JoinWithOr(names);
}

}  // namespace

std::string FormatsTakingQuality() { return FormatsWhere(&Format::takesQuality); }
std::string FormatsTakingCompressionLevel() { return FormatsWhere(&Format::takesCompressionLevel); }

std::string LosslessFormatsFor(const ImageDesc& desc) {
    std::vector<std::string> names;
    for (const Format& row : Formats()) {
        // Zero means that the row states no limit. Otherwise both sides must fit: an image 20000
        // wide and 100 high rules out WebP, whose row allows 16383.
        const int side = row.largestSide;
        const bool fits = side == 0 || (desc.width <= side && desc.height <= side);
        // WebP counts as lossless here since its row describes what is written when no quality is
        // asked for.
        if (row.Writable() && !row.lossy && row.Holds(desc) && fits) names.push_back(row.name);
    }
    return JoinWithOr(names);
}

}  // namespace images
