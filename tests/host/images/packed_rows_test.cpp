// Two-level rows packed below 8 bits against a one-line oracle per pixel:
// every width up to 40 (every tail), every value as a sample, in place and
// apart, with guard bytes after the packed row.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "packed_rows.h"

namespace {

// The bit (or nibble) the oracle gives pixel x of a packed row.
unsigned Field(const std::vector<uint8_t>& packed, std::size_t x, int bits) {
    // Pixel 0 sits in the highest bits of byte 0. With 4-bit fields, pixel 3 starts at bit 12, so
    // it is read from byte 1 with a shift of 0, the low nibble. A field must not straddle two
    // bytes, which holds for the widths 1 and 4 used here.
    const std::size_t bit = x * bits;
    return (packed[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

TEST(PackedRows, GreyBitsFollowTheOracle) {
    // The fixed seed makes a failing width and pixel come up again on each run.
    std::mt19937 random(3);
    for (std::size_t width = 0; width <= 40; ++width)
        for (bool setForBlack : {false, true})
            for (bool inPlace : {false, true}) {
                std::vector<uint8_t> row(width + 8, 0xA5);
                for (std::size_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(random());
                const std::vector<uint8_t> in = row;
                std::vector<uint8_t> apart(images::PackedRowBytes(width, 1) + 8, 0xA5);
                std::vector<uint8_t>& out = inPlace ? row : apart;
                images::PackGreyBits(in.data(), width, setForBlack, out.data());
                const std::size_t bytes = images::PackedRowBytes(width, 1);
                // 128 is the first light value: it gives 1 when setForBlack is false and 0 when it
                // is true, and 127 gives the reverse.
                for (std::size_t x = 0; x < width; ++x)
                    ASSERT_EQ(Field(out, x, 1), (in[x] >= 128) != setForBlack ? 1u : 0u)
                        << "width " << width << " pixel " << x << " value " << int(in[x]);
                // Padding is zero under both polarities, even when a set bit means black. Thirteen
                // pixels in two bytes leave bits 13 to 15 to check.
                for (std::size_t x = width; x < bytes * 8; ++x) {
                    ASSERT_EQ(Field(out, x, 1), 0u) << "padding bit " << x;
                }
                // Only the separate buffer still holds the 0xA5 fill after the packed bytes; row
                // has random samples there.
                for (std::size_t i = bytes; !inPlace && i < out.size(); ++i) {
                    ASSERT_EQ(out[i], 0xA5) << "guard byte " << i;
                }
            }
}

TEST(PackedRows, ColourNibblesFollowTheOracle) {
    std::mt19937 random(5);
    for (std::size_t width = 0; width <= 40; ++width)
        for (bool inPlace : {false, true}) {
            std::vector<uint8_t> row(width * 3 + 8, 0xA5);
            for (std::size_t i = 0; i < width * 3; ++i) row[i] = static_cast<uint8_t>(random());
            const std::vector<uint8_t> in = row;
            std::vector<uint8_t> apart(images::PackedRowBytes(width, 4) + 8, 0xA5);
            std::vector<uint8_t>& out = inPlace ? row : apart;
            images::PackColourNibbles(in.data(), width, out.data());
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned index = Field(out, x, 4);
                // The bound is asserted first because index then selects an entry of the colour
                // table. It also means the top bit of the nibble is clear.
                ASSERT_LT(index, 8u);
                // The colour of the index is the pixel's, each sample at 0 or 255.
                const uint8_t* colour = images::kTwoLevelColours[index];
                // Table entries run red, green, blue while row samples run blue, green, red, hence
                // the offsets 2, 1, 0.
                ASSERT_EQ(colour[0], in[x * 3 + 2] >= 128 ? 255 : 0) << "red of pixel " << x;
                ASSERT_EQ(colour[1], in[x * 3 + 1] >= 128 ? 255 : 0) << "green of pixel " << x;
                ASSERT_EQ(colour[2], in[x * 3] >= 128 ? 255 : 0) << "blue of pixel " << x;
            }
            // An odd width leaves the low nibble of the last byte unused: for width 5 that is
            // field 5, in byte 2.
            if (width % 2 == 1) {
                ASSERT_EQ(Field(out, width, 4), 0u) << "padding nibble";
            }
            for (std::size_t i = images::PackedRowBytes(width, 4); !inPlace && i < out.size(); ++i) {
                ASSERT_EQ(out[i], 0xA5) << "guard byte " << i;
            }
        }
}

}  // namespace
