// Whether a page's result is two-level (every colour sample 0 or 255), so
// that writers may store it below 8 bits (ImageDesc::twoLevel): PNG, TIFF
// and BMP at 1 bit for grey, PNG and BMP as a palette of eight colours for
// RGB (TIFF with --compact).
#pragma once

#include <string>

#include "image_file.h"

namespace fxhost {

// How a page is run, as far as its result's values go.
struct ResultShape {
    std::string params;          // the parameter string the page runs with
    bool wholePage = true;       // the module works on every pixel (no --region, or one covering the page)
    bool masked = false;         // --mask blends the result with the input
    bool eightBitAsked = false;  // --depth 8: today's 8-bit form, whatever the result
};

// "" when the result of a page written as 'written' (its data type, extra
// samples and depth) is two-level and may be stored so; else why not, as a
// clause ("--mask blends it with the input").
std::string NotTwoLevel(const images::ImageDesc& written, const ResultShape& shape);

// Whether 'compression' holds only two-level grey pages (the fax codings).
bool FaxCompression(images::Compression compression);

}  // namespace fxhost
