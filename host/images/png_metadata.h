// The PNG codec's metadata: pHYs, iCCP, eXIf, tEXt, zTXt and iTXt (XMP in
// iTXt "XML:com.adobe.xmp"). Only the PNG codec includes this.
#pragma once

#include <png.h>

#include <cstddef>

#include "metadata.h"

namespace images {

// Fills 'out' from what libpng holds in 'info', replacing what it held:
// after png_read_info, and again after png_read_end, which adds the chunks
// that follow the pixels. Only reads; cannot fail.
void ReadPngMetadata(png_structp png, png_infop info, Metadata* out);

// What one call of SetPngMetadata puts in 'info'.
struct PngMetadataPart {
    const Metadata* record = nullptr;
    bool header = false;              // pHYs and iCCP, which must precede the pixels
    bool exif = false;                // the record's EXIF block, when it has one
    bool xmp = false;                 // the record's XMP packet, when it has one
    const TextEntry* text = nullptr;  // these entries
    std::size_t textCount = 0;
};

// Sets 'part' in 'info' for png_write_info or png_write_end to write.
// Runs under libpng's error jump: holds nothing that needs destroying.
// The write structure should allow benign errors, so that a profile libpng
// finds unfit for the image is left out rather than failing the file.
void SetPngMetadata(png_structp png, png_infop info, const PngMetadataPart& part);

}  // namespace images
