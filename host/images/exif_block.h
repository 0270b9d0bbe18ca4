// Reading the few things a conversion needs from an EXIF block: the
// resolution and the orientation in its first directory. The block itself is
// always carried whole; nothing here changes it.
//
// An EXIF block is a TIFF header ("II" or "MM", 42, the first directory's
// offset) and its directories. A block that starts with JPEG's "Exif\0\0"
// prefix is read after it. Every offset and count is checked against the
// block's end before it is followed: a bad block reads as absent fields.
#pragma once

#include <cstddef>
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

// A little-endian EXIF block holding only a resolution, for a file that has
// no other place for one (a CMYK JPEG has no JFIF header). Fills 'out' (no
// allocation) and returns its size.
constexpr std::size_t kResolutionExifSize = 8 + 2 + 3 * 12 + 4 + 16;
std::size_t MakeResolutionExif(const Resolution& resolution, unsigned char (&out)[kResolutionExifSize]);

// What an orientation asks a viewer to do to show the image upright.
const char* OrientationText(int orientation);

}  // namespace images
