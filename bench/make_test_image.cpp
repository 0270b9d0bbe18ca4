// Writes the end-to-end benchmark's test images as binary PPM or PGM:
//
//   make_test_image WIDTH HEIGHT OUT.ppm [grey | page | speckled]
//
// By default (and with "grey") a smooth gradient with noise in every sample,
// so that compressed formats cannot shrink it to nothing and the
// threshold's output has edges. "page" is a grey document page as a scanner
// gives it: off-white paper with a little noise, and lines of dark
// letter-like strokes with soft edges between margins; "speckled" is the
// same page with dark specks and pale holes strewn over it, as a dirty
// scan has, which stay in the thresholded result.
//
// The noise comes from a fixed generator, so every run makes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;

// xorshift: cheap, and the same bytes on every run.
uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

unsigned char Clamp(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Ink coverage (0 to 255) of a page at (x, y): text lines of 'pitch' rows,
// each a row of letter cells of strokes chosen by the cell's number.
int Ink(long x, long y, long width, long height) {
    const long margin = width / 12, pitch = width / 60 + 1, cell = pitch * 5 / 9 + 1;
    if (x < margin || x >= width - margin || y < margin || y >= height - margin) return 0;
    const long line = (y - margin) / pitch, inLine = (y - margin) % pitch;
    const long letterHeight = pitch * 6 / 10, stroke = pitch / 12 + 1;
    if (inLine >= letterHeight) return 0;
    const long column = (x - margin) / cell, inCell = (x - margin) % cell;
    // A word is 2 to 9 letters, then a space; a line ends early at times.
    uint64_t h = static_cast<uint64_t>(line) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(column / 10) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    if (static_cast<long>(column % 10) >= 2 + static_cast<long>(h % 8)) return 0;
    if (line % 7 == 6 && column > 40) return 0;
    uint64_t g = h ^ static_cast<uint64_t>(column) * 0x94D049BB133111EBull;
    g ^= g >> 31;
    g *= 0xD6E8FEB86659FD93ull;
    g ^= g >> 29;
    const long w = cell - cell / 4;  // the letter's width within its cell
    if (inCell >= w) return 0;
    // Up to four strokes: left, right and middle bars, top and bottom bars.
    const bool hit = ((g & 1) && inCell < stroke) || ((g & 2) && inCell >= w - stroke) ||
                     ((g & 4) && inCell >= w / 2 - stroke / 2 && inCell < w / 2 + stroke - stroke / 2) ||
                     ((g & 8) && inLine < stroke) || ((g & 16) && inLine >= letterHeight - stroke) ||
                     ((g & 32) && inLine >= letterHeight / 2 - stroke / 2 && inLine < letterHeight / 2 + stroke);
    return hit ? 255 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_test_image WIDTH HEIGHT OUT [grey|page|speckled]\n");
        return 1;
    }
    const long width = std::atol(argv[1]), height = std::atol(argv[2]);
    const std::string kind = argc > 4 ? argv[4] : "";
    const bool page = kind == "page" || kind == "speckled", speckled = kind == "speckled";
    const bool grey = kind == "grey" || page;
    if (width <= 0 || height <= 0) return 1;
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) return 1;
    const int samples = grey ? 1 : 3;
    std::fprintf(out, "P%c\n%ld %ld\n255\n", grey ? '5' : '6', width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * samples);
    std::vector<int> ink(static_cast<std::size_t>(width)), above(static_cast<std::size_t>(width));
    for (long y = 0; y < height; ++y) {
        if (page) {
            // Soft edges: each pixel's ink is the mean of a plus of five.
            for (long x = 0; x < width; ++x) ink[x] = Ink(x, y, width, height);
            for (long x = 0; x < width; ++x) {
                const int left = x > 0 ? ink[x - 1] : 0, right = x + 1 < width ? ink[x + 1] : 0;
                const int up = Ink(x, y - 1, width, height), down = Ink(x, y + 1, width, height);
                int coverage = (2 * ink[x] + left + right + up + down) / 6;
                const uint64_t n = Next();
                if (speckled) {
                    const unsigned roll = static_cast<unsigned>(n >> 40) % 1000;
                    if (roll < 40)
                        coverage = 255 - coverage / 4;  // a dark speck on paper or ink
                    else if (roll < 55)
                        coverage /= 4;  // a pale hole
                }
                const int noise = static_cast<int>(n & 15) - 8;
                row[x] = Clamp(238 - coverage * 210 / 255 + noise);
            }
            if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) return 1;
            continue;
        }
        for (long x = 0; x < width; ++x) {
            // Noise of about +-24 around the gradient.
            const uint64_t n = Next();
            const int ramps[3] = {static_cast<int>(255 * x / width), static_cast<int>(255 * y / height),
                                  static_cast<int>(255 * (x + y) / (width + height))};
            for (int c = 0; c < samples; ++c) {
                int noise = static_cast<int>((n >> (c * 8)) & 63) - 32;
                row[static_cast<std::size_t>(x) * samples + c] = Clamp(ramps[c] + noise * 3 / 4);
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
