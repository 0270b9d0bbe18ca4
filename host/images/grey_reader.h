// Colour rows read as grey: the reader behind --to-grey.
//
// Each RGB pixel becomes its Rec. 601 luma, 0.299 red + 0.587 green + 0.114
// blue, rounded to the nearest value. Grey and CMYK pages pass through as
// they are. Extra samples (alpha) travel unchanged; an ICC profile, which
// describes the colour image, is not kept for the grey one.
#pragma once

#include <memory>

#include "image_file.h"

namespace images {

// The luma of one pixel, rounded: 0 to 255.
inline unsigned char Luma601(unsigned red, unsigned green, unsigned blue) {
    return static_cast<unsigned char>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// A reader of 'colour''s image as grey. Cannot fail; null only for a null 'colour'.
std::unique_ptr<ImageReader> ReadAsGrey(std::unique_ptr<ImageReader> colour);

}  // namespace images
