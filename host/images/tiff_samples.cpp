// Row conversions of the TIFF codec (see tiff_samples.h).
#include "tiff_samples.h"

#include <algorithm>
#include <cmath>

namespace images {

void UnpackSamples(const uint8_t* in, int bits, std::size_t count, uint8_t* out) {
    const unsigned mask = (1u << bits) - 1;
    const int perByte = 8 / bits;
    for (std::size_t i = 0; i < count; ++i) {
        // The first sample sits in the highest bits. With 2 bits, sample 5 is in byte 1 at
        // position 1, so the shift is 4. 'out' must not overlap 'in', since writing sample 0 would
        // overwrite bits still to be read.
        const int shift = 8 - bits * (static_cast<int>(i % perByte) + 1);
        out[i] = static_cast<uint8_t>((in[i / perByte] >> shift) & mask);
    }
}

void GreyScale(int bits, bool whiteIsZero, uint8_t table[256]) {
    const int top = (1 << bits) - 1;
    for (int v = 0; v < 256; ++v) {
        // Adding top / 2 rounds to nearest: at 3 bits, 4 gives 1023 / 7 = 146. Values beyond the
        // depth saturate, so any byte can index the table.
        const int scaled = v > top ? 255 : (v * 255 + top / 2) / top;
        table[v] = static_cast<uint8_t>(whiteIsZero ? 255 - scaled : scaled);
    }
}

bool YCbCrModelValid(const YCbCrModel& model) {
    for (double v : {model.lumaRed, model.lumaGreen, model.lumaBlue})
        if (!std::isfinite(v)) return false;
    for (double v : model.reference)
        if (!std::isfinite(v)) return false;
    // These four differences are the divisors in YCbCrToRgb. NaN would pass the inequalities,
    // hence the finiteness tests first.
    return model.lumaGreen != 0 && model.reference[1] != model.reference[0] &&
           model.reference[3] != model.reference[2] && model.reference[5] != model.reference[4];
}

namespace {

// Clamping precedes the narrowing, so 300 becomes 255 instead of wrapping to 44.
uint8_t Clamped(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void YCbCrToRgb(const YCbCrModel& m, int y, int cb, int cr, uint8_t rgb[3]) {
    const double* ref = m.reference;
    const double luma = (y - ref[0]) * 255.0 / (ref[1] - ref[0]);
    const double blue = (cb - ref[2]) * 127.0 / (ref[3] - ref[2]);
    const double red = (cr - ref[4]) * 127.0 / (ref[5] - ref[4]);
    const double r = luma + red * (2 - 2 * m.lumaRed);
    const double b = luma + blue * (2 - 2 * m.lumaBlue);
    // Needs r and b before clamping. With the default model, Y 100, Cb 128, Cr 255 gives r =
    // 278.05 and green 9; a clamped r of 255 would give 21.
    const double g = (luma - m.lumaRed * r - m.lumaBlue * b) / m.lumaGreen;
    rgb[0] = Clamped(r);
    rgb[1] = Clamped(g);
    rgb[2] = Clamped(b);
}

void Unpremultiply(uint8_t* pixels, std::size_t width, int colour, int step) {
    for (std::size_t x = 0; x < width; ++x, pixels += step) {
        const unsigned alpha = pixels[colour];
        // Colour above its alpha is capped: 200 over alpha 100 gives 510, stored as 255.
        for (int c = 0; c < colour; ++c)
            pixels[c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (pixels[c] * 255u + alpha / 2) / alpha));
    }
}

void Premultiply(uint8_t* pixels, std::size_t width, int colour, int step) {
    for (std::size_t x = 0; x < width; ++x, pixels += step) {
        const unsigned alpha = pixels[colour];
        for (int c = 0; c < colour; ++c) pixels[c] = static_cast<uint8_t>((pixels[c] * alpha + 127) / 255);
    }
}

void Unpremultiply16(uint16_t* pixels, std::size_t width, int colour, int step) {
    for (std::size_t x = 0; x < width; ++x, pixels += step) {
        const uint32_t alpha = pixels[colour];
        // The largest sum, 65535 * 65535 + 32767, still fits 32 unsigned bits.
        for (int c = 0; c < colour; ++c)
            pixels[c] =
                alpha == 0 ? 0
                           : static_cast<uint16_t>(std::min<uint32_t>(65535, (pixels[c] * 65535u + alpha / 2) / alpha));
    }
}

void Premultiply16(uint16_t* pixels, std::size_t width, int colour, int step) {
    for (std::size_t x = 0; x < width; ++x, pixels += step) {
        // Widened because two uint16_t values multiply as int, which 65535 * 65535 overflows.
        const uint64_t alpha = pixels[colour];
        for (int c = 0; c < colour; ++c) pixels[c] = static_cast<uint16_t>((pixels[c] * alpha + 32767) / 65535);
    }
}

}  // namespace images
