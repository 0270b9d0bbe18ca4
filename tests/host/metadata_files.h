// Test images carrying metadata, written with the format libraries directly
// (so the tool's own metadata code is checked against code it does not
// share), and the blocks such tests put in them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "metadata.h"
#include "test_images.h"

namespace hosttest {

// A well-formed ICC profile of 'size' bytes (at least 132) for the colour
// space "RGB " or "GRAY": a header, no tags, then filler, as PNG's checks want.
std::vector<uint8_t> IccProfile(const char* colourSpace, std::size_t size);

// An EXIF block in the byte order asked for, whose first directory holds the
// orientation and, when 'dpi' is above 0, that resolution in inches.
std::vector<uint8_t> ExifBlock(bool bigEndian, int orientation, int dpi);

// A little-endian EXIF block whose first directory holds these ASCII entries
// (tag, text), in the order given.
std::vector<uint8_t> ExifWithText(const std::vector<std::pair<int, std::string>>& entries);

// An XMP packet naming 'title'.
std::string XmpPacket(const std::string& title);

// PNG with pHYs (the resolution as pixels per metre, or unknown unit),
// iCCP, eXIf, the XMP packet, the text entries before the pixels, and the
// 'late' entries after them.
bool WritePngWithMetadata(const std::string& path, const Picture& p, const images::Metadata& m,
                          const std::vector<images::TextEntry>& late = {});

// JPEG with a JFIF header of that density (unit 0 aspect, 1 dpi, 2 dpcm),
// APP1 EXIF and XMP, the ICC profile split by the library, a COM segment
// for every text entry keyed "Comment". 'jfif' false leaves JFIF out.
struct JpegDensity {
    bool jfif = true;
    int unit = 0, x = 1, y = 1;
};
bool WriteJpegWithMetadata(const std::string& path, const Picture& p, const JpegDensity& density,
                           const images::Metadata& m);
// JPEG whose APP2 segments are exactly these, each written as given.
bool WriteJpegWithSegments(const std::string& path, const Picture& p, const std::vector<std::string>& app2);
// The ICC profile of a JPEG as the library joins it; empty when none.
std::vector<uint8_t> LibraryJpegIcc(const std::string& path);

// TIFF (strips, no compression; grey, RGB or CMYK by the picture's channels)
// with the record's resolution, ICC profile, XMP and descriptive tags.
bool WriteTiffWithMetadata(const std::string& path, const Picture& p, const images::Metadata& m);

// A 2x2 grey TIFF built byte by byte (libtiff cannot write these
// directories whole): its Orientation tag and, when 'exif', an EXIF
// directory (ExposureTime 1/125, DateTimeOriginal, a 40-byte MakerNote, an
// interoperability pointer) and a GPS directory (version 2.3.0.0, latitude
// 51/1 30/1 0/1). 'cutValues' ends the file before the EXIF values.
bool WriteTiffWithExif(const std::string& path, bool bigEndian, int orientation, bool exif, bool cutValues = false);

}  // namespace hosttest
