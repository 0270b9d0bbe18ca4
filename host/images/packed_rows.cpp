// Packing two-level rows (see packed_rows.h).
#include "packed_rows.h"

namespace images {

const uint8_t kTwoLevelColours[8][3] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                        {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

void PackGreyBits(const uint8_t* in, std::size_t count, bool setForBlack, uint8_t* out) {
    // Byte i is made from pixels 8i to 8i + 7, all read before it is
    // written, and no later byte's pixels lie before it: packing in place
    // is safe.
    const std::size_t whole = count / 8;
    const uint8_t flip = setForBlack ? 0xFF : 0x00;
    for (std::size_t i = 0; i < whole; ++i) {
        const uint8_t* p = in + i * 8;
        const unsigned bits = (p[0] & 0x80u) | ((p[1] & 0x80u) >> 1) | ((p[2] & 0x80u) >> 2) | ((p[3] & 0x80u) >> 3) |
                              ((p[4] & 0x80u) >> 4) | ((p[5] & 0x80u) >> 5) | ((p[6] & 0x80u) >> 6) |
                              ((p[7] & 0x80u) >> 7);
        out[i] = static_cast<uint8_t>(bits ^ flip);
    }
    if (whole * 8 == count) return;
    unsigned bits = 0;
    for (std::size_t x = whole * 8; x < count; ++x)
        if (((in[x] & 0x80u) != 0) != setForBlack) bits |= 0x80u >> (x % 8);
    out[whole] = static_cast<uint8_t>(bits);
}

void PackColourNibbles(const uint8_t* in, std::size_t count, uint8_t* out) {
    // Byte i comes from the six bytes at 6i, read before it is written.
    for (std::size_t x = 0; x < count; x += 2) {
        const uint8_t* p = in + x * 3;
        const unsigned high = TwoLevelIndex(p[2], p[1], p[0]);
        const unsigned low = x + 1 < count ? TwoLevelIndex(p[5], p[4], p[3]) : 0;
        out[x / 2] = static_cast<uint8_t>(high << 4 | low);
    }
}

}  // namespace images
