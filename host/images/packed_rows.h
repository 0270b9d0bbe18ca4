// Two-level rows packed below 8 bits a sample, for the writers that store a
// thresholded result as a two-level file. Each function packs 'count'
// pixels of one row, most significant bits first, the last byte's unused
// bits 0; 'out' may be 'in' itself or lie before it (rows pack in place,
// one after another), else it must not overlap it. A sample counts as set
// from 128 up, so rows of 0 and 255 pack exactly. None can fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace images {

// Bytes of a row of 'count' pixels at 'bits' bits each.
inline std::size_t PackedRowBytes(std::size_t count, int bits) { return (count * bits + 7) / 8; }

// Grey to 1 bit a pixel: a set bit for white, or for black when 'setForBlack'.
void PackGreyBits(const uint8_t* in, std::size_t count, bool setForBlack, uint8_t* out);

// The palette index of an RGB pixel of 0 and 255: red 4, green 2, blue 1,
// so that index 0 is black and 7 white. kTwoLevelColours lists them in order.
inline unsigned TwoLevelIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return (red >= 128 ? 4u : 0u) | (green >= 128 ? 2u : 0u) | (blue >= 128 ? 1u : 0u);
}
extern const uint8_t kTwoLevelColours[8][3];  // red, green, blue of each index

// Frame RGB (blue, green, red) to 4-bit palette indices, two pixels a byte.
void PackColourNibbles(const uint8_t* in, std::size_t count, uint8_t* out);

}  // namespace images
