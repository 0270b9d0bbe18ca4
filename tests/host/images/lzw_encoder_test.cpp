// LZW strips as libtiff reads them: data that fills the code table many
// times over (noise), long runs (the effect's output), every code width's
// edge and the empty strip, each written raw into a TIFF and decoded back.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>
#include <vector>

#include "host/scratch.h"
#include "lzw_encoder.h"

namespace {

std::vector<unsigned char> RoundTrip(const std::string& path, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> packed;
    images::LzwCompress(data.data(), data.size(), &packed);
    const uint32_t width = static_cast<uint32_t>(data.empty() ? 1 : data.size());
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (out == nullptr) return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFWriteRawStrip(out, 0, packed.data(), static_cast<tmsize_t>(packed.size()));
    TIFFClose(out);
    TIFF* in = TIFFOpen(path.c_str(), "r");
    if (in == nullptr) return {};
    std::vector<unsigned char> back(width, 0xEE);
    tmsize_t n = TIFFReadEncodedStrip(in, 0, back.data(), static_cast<tmsize_t>(back.size()));
    TIFFClose(in);
    if (n < 0) return {};
    back.resize(static_cast<std::size_t>(n));
    return back;
}

TEST(LzwEncoder, LibtiffDecodesEveryKindOfStrip) {
    hosttest::Scratch scratch;
    std::mt19937 random(7);
    std::vector<std::vector<unsigned char>> inputs;
    std::vector<unsigned char> noise(3 << 20);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    inputs.push_back(noise);
    std::vector<unsigned char> runs;
    for (int k = 0; runs.size() < (2u << 20); ++k) runs.insert(runs.end(), 1 + random() % 5000, k % 2 ? 255 : 0);
    inputs.push_back(runs);
    std::vector<unsigned char> pixels;  // a three-sample pattern, as thresholded RGB rows look
    for (int i = 0; i < 1 << 20; ++i)
        pixels.push_back(static_cast<unsigned char>((i % 3 == 1) ^ (i / 3000 % 2) ? 255 : 0));
    inputs.push_back(pixels);
    // Long runs of one value broken by single other values, as differenced
    // two-level rows are, and one run longer than a whole code table.
    std::vector<unsigned char> sparse(2u << 20, 0);
    for (std::size_t i = 0; i < sparse.size(); i += 1 + random() % 6000)
        sparse[i] = static_cast<unsigned char>(random() % 3 == 0 ? 1 : 255);
    inputs.push_back(sparse);
    inputs.emplace_back(std::size_t{20} << 20, 0);
    // Lengths that end the data just before, at and after each width change.
    for (std::size_t n :
         {1u, 2u, 3u, 250u, 253u, 254u, 255u, 256u, 700u, 765u, 766u, 767u, 1790u, 3000u, 3835u, 3836u, 3837u})
        inputs.emplace_back(noise.begin(), noise.begin() + n);
    inputs.emplace_back();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<unsigned char> back = RoundTrip(scratch.Path("strip.tif"), inputs[i]);
        if (inputs[i].empty()) continue;  // an empty strip only has to be written
        ASSERT_EQ(back.size(), inputs[i].size()) << "input " << i;
        EXPECT_TRUE(back == inputs[i]) << "input " << i << " of " << inputs[i].size() << " bytes";
    }
}

}  // namespace
