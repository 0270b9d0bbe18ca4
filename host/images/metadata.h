// What an image file says besides its pixels, carried from a reader to a
// writer so that a converted or thresholded file keeps it.
//
//   reader->Desc().metadata   -> the record of the file read (null: none)
//   CreateImage(..., desc, ...) writes what desc.metadata holds that the
//                                target type can hold, and drops the rest
//
// The record holds each block as the file had it: an ICC profile, EXIF and
// XMP are kept whole, byte for byte, and never interpreted beyond what a
// conversion needs (the resolution; EXIF's orientation is shown, never
// applied: pixels are not rotated). A reader fills the record when it opens
// its file, and may add what it finds after the pixels (PNG text chunks at
// the end of a file) until its last row is read; a writer reads the record
// when it starts and again when it finishes, so nothing found late is lost.
//
// A new format fills the same fields: resolution and unit, ICC, EXIF (a
// TIFF-structured block, without JPEG's "Exif\0\0" prefix), the XMP packet,
// text entries, the descriptive fields. A writer whose format keeps the
// orientation in EXIF and whose record has an orientation but no EXIF block
// writes a small one holding it (exif_block.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace images {

enum class ResolutionUnit {
    None,  // only the pixels' aspect ratio is known
    Inch,
    Centimetre,
};

// Pixels per unit along each axis, both within kLeastResolution and
// kMostResolution: what every format here can store (TIFF's rationals).
struct Resolution {
    double x = 0;
    double y = 0;
    ResolutionUnit unit = ResolutionUnit::Inch;
};
constexpr double kLeastResolution = 1.0 / 65536;
constexpr double kMostResolution = 4294967295.0;

// The resolution a reader keeps: none when either axis is out of range
// (zero, negative, not a number, or beyond what a file can store).
std::optional<Resolution> MakeResolution(double x, double y, ResolutionUnit unit);

// A PNG-style text entry. 'compressed' asks for zTXt or compressed iTXt;
// 'international' for iTXt (UTF-8 text, with a language tag and the
// keyword translated into it).
struct TextEntry {
    std::string keyword;
    std::string text;
    bool compressed = false;
    bool international = false;
    std::string language;
    std::string translatedKeyword;
};

// The descriptive fields of a TIFF directory, in the order of kDescriptiveFields.
enum class Descriptive { ImageDescription, Artist, Copyright, DateTime, DocumentName, PageName };
constexpr std::size_t kDescriptiveCount = 6;

struct DescriptiveField {
    Descriptive field;
    int tiffTag;
    const char* name;        // as `fxhost info` shows it
    const char* pngKeyword;  // the PNG keyword that holds the same thing; null for none
};
extern const std::array<DescriptiveField, kDescriptiveCount> kDescriptiveFields;

struct Metadata {
    std::optional<Resolution> resolution;
    std::vector<unsigned char> icc;   // an ICC profile
    std::vector<unsigned char> exif;  // the EXIF block: a TIFF header and its directories
    std::string xmp;                  // the XMP packet
    std::vector<TextEntry> text;
    std::array<std::string, kDescriptiveCount> descriptive;  // empty: absent
    // A TIFF's Orientation tag, 1 to 8; 0 when absent. Other formats keep
    // the orientation inside their EXIF block and leave this 0.
    int orientation = 0;

    const std::string& Get(Descriptive field) const { return descriptive[static_cast<std::size_t>(field)]; }
    void Set(Descriptive field, std::string value) { descriptive[static_cast<std::size_t>(field)] = std::move(value); }
    bool Empty() const;
};

// Whether an ICC profile may go with an image of 'colourSamples' colour
// samples (1 grey, 3 RGB, 4 CMYK): false when its header names another of
// those colour spaces (an RGB profile once --to-grey has made the image
// grey), true for any other space, or a header too short to say.
bool IccFitsImage(const std::vector<unsigned char>& icc, int colourSamples);

// The descriptive field a PNG keyword stands for ("Author" for Artist, ...).
std::optional<Descriptive> DescriptiveForKeyword(const std::string& keyword);

// The text a target without descriptive fields writes: the record's entries,
// then one entry for each descriptive field whose keyword no entry has.
std::vector<TextEntry> TextWithDescriptive(const Metadata& metadata);

// The descriptive fields a target without text entries writes: the record's
// fields, filled from entries whose keyword names a field the record lacks.
std::array<std::string, kDescriptiveCount> DescriptiveWithText(const Metadata& metadata);

// Pixels per metre of a resolution (as PNG keeps it, once rounded); 0 for unit None.
double PixelsPerMetre(double perUnit, ResolutionUnit unit);
// The same rounded to a whole number for a file's 31-bit field (PNG, BMP):
// 1 to 2^31 - 1.
uint32_t WholePixelsPerMetre(double perUnit, ResolutionUnit unit);

// Density and unit for a file that keeps whole numbers of pixels per inch or
// per centimetre (JPEG's JFIF header, BMP): the unit whose whole number is
// nearer the resolution, the record's own when both are as near. Values are
// clamped to 1..'most'. Unit None keeps the aspect ratio in whole numbers.
struct WholeDensity {
    unsigned x = 0, y = 0;
    ResolutionUnit unit = ResolutionUnit::Inch;
};
WholeDensity ToWholeDensity(const Resolution& resolution, unsigned most);

}  // namespace images
