// Sample conversions of the TIFF codec, each over one row: unpacking
// samples of fewer than 8 bits, grey scaling, palette expansion,
// YCbCr to RGB, and associated (premultiplied) alpha. None can fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace images {

// Unpacks 'count' samples of 'bits' bits (1, 2 or 4), packed from the most
// significant bit of each byte, into one byte each holding the raw value.
void UnpackSamples(const uint8_t* in, int bits, std::size_t count, uint8_t* out);

// The 8-bit value of each raw grey value of 'bits' bits (1 to 8): v * 255 /
// (2^bits - 1), rounded, inverted when 'whiteIsZero'. Fills 256 entries.
void GreyScale(int bits, bool whiteIsZero, uint8_t table[256]);

// The YCbCr model of a file: luma weights of red, green and blue, and the
// codes of black and white for Y, Cb and Cr (ReferenceBlackWhite).
struct YCbCrModel {
    double lumaRed = 0.299, lumaGreen = 0.587, lumaBlue = 0.114;
    double reference[6] = {0, 255, 128, 255, 128, 255};
};

// Whether the model's weights and codes allow a conversion at all: finite,
// a nonzero green weight, and white distinct from black in every channel.
bool YCbCrModelValid(const YCbCrModel& model);

// One pixel to 8-bit red, green, blue, rounded and clamped:
//   Y' = (Y - blackY) * 255 / (whiteY - blackY), likewise Cb' and Cr' with 127,
//   R = Y' + Cr' (2 - 2 lumaRed), B = Y' + Cb' (2 - 2 lumaBlue),
//   G = (Y' - lumaRed R - lumaBlue B) / lumaGreen (with R and B unrounded).
void YCbCrToRgb(const YCbCrModel& model, int y, int cb, int cr, uint8_t rgb[3]);

// Associated alpha over 'width' interleaved pixels of 'step' samples whose
// first 'colour' samples are colour and the next one alpha.
// Unpremultiply: c * 255 / a rounded and at most 255; alpha 0 gives 0.
// Premultiply: c * a / 255 rounded.
void Unpremultiply(uint8_t* pixels, std::size_t width, int colour, int step);
void Premultiply(uint8_t* pixels, std::size_t width, int colour, int step);
// The same over 16-bit samples, with 65535 in place of 255.
void Unpremultiply16(uint16_t* pixels, std::size_t width, int colour, int step);
void Premultiply16(uint16_t* pixels, std::size_t width, int colour, int step);

}  // namespace images
