// Writes the end-to-end benchmark's test image as a binary PPM (or PGM):
// a smooth gradient with noise in every sample, so that compressed formats
// cannot shrink it to nothing and the threshold's output has edges.
//
//   make_test_image WIDTH HEIGHT OUT.ppm [grey]
//
// The noise comes from a fixed generator, so every run makes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_test_image WIDTH HEIGHT OUT [grey]\n");
        return 1;
    }
    const long width = std::atol(argv[1]), height = std::atol(argv[2]);
    const bool grey = argc > 4 && std::string(argv[4]) == "grey";
    if (width <= 0 || height <= 0) return 1;
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) return 1;
    const int samples = grey ? 1 : 3;
    std::fprintf(out, "P%c\n%ld %ld\n255\n", grey ? '5' : '6', width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * samples);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            // xorshift: cheap noise of about +-24 around the gradient.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const int ramps[3] = {static_cast<int>(255 * x / width), static_cast<int>(255 * y / height),
                                  static_cast<int>(255 * (x + y) / (width + height))};
            for (int c = 0; c < samples; ++c) {
                int noise = static_cast<int>((state >> (c * 8)) & 63) - 32;
                int v = ramps[c] + noise * 3 / 4;
                row[static_cast<std::size_t>(x) * samples + c] = static_cast<unsigned char>(v < 0     ? 0
                                                                                            : v > 255 ? 255
                                                                                                      : v);
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
