// The JPEG codec's metadata: JFIF density, APP1 EXIF and XMP, APP2 ICC
// profile chunks. Only jpeg_file.cpp includes this.
#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <memory>

#include "metadata.h"

namespace images {

// Asks the library to keep the APP1 and APP2 segments; before jpeg_read_header.
void KeepJpegMetadataSegments(j_decompress_ptr info);

// The record of a file whose header has been read (null when it holds
// nothing): the JFIF density when it has a unit, else EXIF's resolution, else
// a JFIF aspect ratio other than 1:1; EXIF and XMP whole; the ICC profile
// joined from its chunks, or none when they do not make one whole profile.
// Reads only what the library saved; cannot fail.
std::shared_ptr<const Metadata> ReadJpegMetadata(j_decompress_ptr info);

// Puts the resolution in the JFIF header; after jpeg_set_defaults, before
// jpeg_start_compress. Reads only 'metadata'.
void SetJpegDensity(j_compress_ptr info, const Metadata& metadata);

// Writes the EXIF, XMP and ICC segments and comments; after
// jpeg_start_compress, before the first row. A record without EXIF but with
// an orientation (from a TIFF), or with a resolution in a file without a
// JFIF header (CMYK), gets a small EXIF block holding them. A block too large for what JPEG holds (EXIF or XMP over one
// segment, about 64 KB; an ICC profile over 255 segments) is not written.
// Holds nothing that needs destroying, so it may run under the library's
// error jump.
void WriteJpegMetadata(j_compress_ptr info, const Metadata& metadata);

}  // namespace images
