// What a result keeps of its input: the part outside --region, and under
// --mask FILE the input's share, where the mask is black all of it.
//
// Each output sample is (input * (255 - m) + result * m + 127) / 255, m the
// mask's value at that pixel (255 without a mask, 0 outside the region),
// computed at the sample's own depth: a 16-bit input's samples are blended
// as 16-bit values (the result's 0 and 255 as 0 and 65535), so what is kept
// keeps every bit. The blend happens as rows are written, with the input and
// the mask each read a row at a time beside the run, so an image of any
// height holds a few rows of each.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image_file.h"
#include "region.h"

namespace fxhost {

// Blends 'result' (rows of 'width' pixels of 'samples' bytes) with 'input'
// by 'mask' (one byte a pixel), in place.
void BlendRow(const unsigned char* input, const unsigned char* mask, unsigned char* result, int width, int samples);

// The same at 16 bits: 'deep' becomes the blend of the input's 16-bit
// samples it holds and the 8-bit 'result' (null 'mask': the result whole).
void BlendRow16(uint16_t* deep, const unsigned char* mask, const unsigned char* result, int width, int samples);

// A writer that blends every row handed to it with the next rows of 'input'
// (the same file read again, at the same page) by 'mask' (a grey image of
// the same size, or null) inside 'region' (every pixel when none) before
// 'output' takes it; outside the region the input is kept whole. Pages go
// on together. Reading either failing fails the write, with its reason.
std::unique_ptr<images::ImageWriter> KeepingWriter(std::unique_ptr<images::ImageWriter> output,
                                                   std::unique_ptr<images::ImageReader> input,
                                                   std::unique_ptr<images::ImageReader> mask,
                                                   std::optional<Region> region);

}  // namespace fxhost
