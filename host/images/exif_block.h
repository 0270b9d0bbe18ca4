// Reading the few things a conversion needs from an EXIF block: the
// resolution, the orientation and the text entries (camera, author) in its
// first directory. The block itself is
// always carried whole; nothing here changes it.
//
// An EXIF block is a TIFF header ("II" or "MM", 42, the first directory's
// offset) and its directories. A block that starts with JPEG's "Exif\0\0"
// prefix is read after it. Every offset and count is checked against the
// block's end before it is followed: a bad block reads as absent fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <optional>

#include "metadata.h"

namespace images {

struct ExifSummary {
    std::optional<Resolution> resolution;  // XResolution, YResolution, ResolutionUnit
    int orientation = 0;                   // 1 to 8 (tag 274); 0 when absent or out of range
};

// Fills 'out' from the block's first directory. Returns false (and 'out'
// empty) when the block has no readable header and first directory.
bool ReadExifSummary(const unsigned char* block, std::size_t size, ExifSummary* out);

// The text of an ASCII entry of the block's first directory (Make 271,
// Model 272, Artist 315, ...) up to its first NUL; "" when absent, of
// another type or not within the block.
std::string ReadExifText(const unsigned char* block, std::size_t size, int tag);

// A little-endian EXIF block holding only an orientation (when 1 to 8)
// and a resolution (when given), for a record that has no EXIF block of its
// own: a TIFF's Orientation tag, a CMYK JPEG's resolution (it has no JFIF
// header). Fills 'out' without allocating; returns its size, 0 when there is
// nothing to hold.
constexpr std::size_t kSmallExifSize = 8 + 2 + 4 * 12 + 4 + 16;
std::size_t MakeSmallExif(const Resolution* resolution, int orientation, unsigned char (&out)[kSmallExifSize]);

// Reads 'size' bytes at 'offset' of a file; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, unsigned char* out, std::size_t size)>;

// An EXIF block made from a classic TIFF file's EXIF and GPS directories
// (offset 0: absent) and its orientation (0: absent), in the file's byte
// order: a first directory holding the orientation and pointers to copies of
// the two directories, every value copied as stored. The interoperability
// directory inside the EXIF one is left out. Empty when there is nothing to
// carry, or when a directory or a value cannot be read whole; at most
// kMostExifFromTiff bytes.
constexpr std::size_t kMostExifFromTiff = std::size_t{16} << 20;
std::vector<unsigned char> ExifFromTiffDirectories(const ReadAt& read, bool bigEndian, uint64_t exifOffset,
                                                   uint64_t gpsOffset, int orientation);

// Whether a format that holds EXIF keeps this descriptive field in its
// first directory (ImageDescription, Artist, Copyright).
constexpr bool ExifHoldsDescriptive(Descriptive field) {
    return field == Descriptive::ImageDescription || field == Descriptive::Artist || field == Descriptive::Copyright;
}

// The record's own fields ExifHoldsDescriptive (a TIFF's tags), each as
// (tag, text).
std::vector<std::pair<int, std::string>> DescriptiveExifText(const Metadata& metadata);

// The block with an ASCII entry in its first directory for each (tag, text)
// it holds no entry of that tag for; a new little-endian block when 'block'
// is empty; the block unchanged when it cannot be read or nothing is added.
// The new directory is put after the block's bytes, so the offsets the block
// holds stay as they are.
std::vector<unsigned char> AddExifText(std::vector<unsigned char> block,
                                       const std::vector<std::pair<int, std::string>>& text);

// What an orientation asks a viewer to do to show the image upright.
const char* OrientationText(int orientation);

}  // namespace images
