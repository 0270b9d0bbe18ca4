// The TIFF codec's metadata: X/YResolution and ResolutionUnit, the ICC
// profile (tag 34675), XMP (tag 700) and the descriptive tags. Only
// the TIFF codec includes this.
#pragma once

#include <tiffio.h>

#include <memory>

#include "metadata.h"

namespace images {

// The record of the current directory (null when it holds nothing): its
// tags, and its EXIF and GPS directories with its Orientation as an EXIF
// block (exif_block.h) for formats that keep them so. Cannot fail: what
// cannot be read is left out.
std::shared_ptr<const Metadata> ReadTiffMetadata(TIFF* tiff);

// The Orientation tag a record asks for: its own, else its EXIF block's; 0: none.
int TiffOrientation(const Metadata& metadata);

// Sets the record's tags in the directory being written, before its first
// row; the orientation as TiffOrientation says (EXIF itself is not written;
// its first directory's Make, Model, Software, Artist, DateTime, Copyright
// and ImageDescription become those tags when the record lacks them). Text entries whose keyword names a descriptive tag the record lacks
// fill that tag (a PNG's "Author" becomes Artist). Returns false when libtiff
// refuses a tag (its reason is then the library's last error).
// An ICC profile for another colour model than the image's is left out.
bool WriteTiffMetadata(TIFF* tiff, const Metadata& metadata, int colourSamples);

// Sets the descriptive tags again, after the last row: a reader may have
// found more text after its pixels. Returns false as WriteTiffMetadata.
bool WriteTiffDescriptive(TIFF* tiff, const Metadata& metadata);

}  // namespace images
