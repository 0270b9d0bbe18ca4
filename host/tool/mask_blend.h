// --mask FILE: the result taken where the mask is white, the input kept
// where it is black, and the two blended in between.
//
// Each output sample is (input * (255 - m) + result * m + 127) / 255, m the
// mask's value at that pixel. The blend happens as rows are written, with
// the input and the mask each read a row at a time beside the run, so an
// image of any height holds a few rows of each.
#pragma once

#include <memory>

#include "image_file.h"

namespace fxhost {

// Blends 'result' (rows of 'width' pixels of 'samples' bytes) with 'input'
// by 'mask' (one byte a pixel), in place.
void BlendRow(const unsigned char* input, const unsigned char* mask, unsigned char* result, int width, int samples);

// A writer that blends every row handed to it with the next rows of 'input'
// and 'mask' (a grey image of the same size) before 'output' takes it.
// Reading either failing fails the write, with its reason.
std::unique_ptr<images::ImageWriter> BlendingWriter(std::unique_ptr<images::ImageWriter> output,
                                                    std::unique_ptr<images::ImageReader> input,
                                                    std::unique_ptr<images::ImageReader> mask);

}  // namespace fxhost
