// Fax strips coded apart and written raw, several to a page, as libtiff
// reads them back: Group 4 and Group 3 (1-D and 2-D), widths that end
// inside a byte, one row, one column, blank and noisy rows, black-is-zero
// and white-is-zero pages.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>
#include <vector>

#include "fax_strips.h"
#include "host/scratch.h"

namespace {

// Writes 'packed' (height rows of 'width' bits) as strips of 'stripRows'
// coded apart, and reads the page back through the library; empty on failure.
std::vector<uint8_t> RoundTrip(const std::string& path, const std::vector<uint8_t>& packed, int width, int height,
                               int stripRows, int compression, uint32_t options, int photometric) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (out == nullptr) return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, options);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(stripRows));
    bool ok = true;
    for (int top = 0, strip = 0; top < height; top += stripRows, ++strip) {
        const int rows = std::min(stripRows, height - top);
        std::vector<unsigned char> coded;
        ok = ok && images::EncodeFaxStrip(packed.data() + rowBytes * top, width, rows, compression, options,
                                          photometric, &coded);
        ok = ok && TIFFWriteRawStrip(out, static_cast<uint32_t>(strip), coded.data(),
                                     static_cast<tmsize_t>(coded.size())) >= 0;
    }
    TIFFClose(out);
    if (!ok) return {};
    TIFF* in = TIFFOpen(path.c_str(), "r");
    if (in == nullptr) return {};
    std::vector<uint8_t> back(rowBytes * height, 0xEE);
    for (int y = 0; y < height && ok; ++y) ok = TIFFReadScanline(in, back.data() + rowBytes * y, y, 0) == 1;
    TIFFClose(in);
    // The decoder leaves the bits past the width as they were.
    if (width % 8 != 0)
        for (int y = 0; y < height; ++y)
            back[rowBytes * y + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    return ok ? back : std::vector<uint8_t>{};
}

TEST(FaxStrips, LibtiffReadsStripsCodedApart) {
    hosttest::Scratch scratch;
    std::mt19937 random(7);
    const struct {
        int width, height, stripRows;
    } shapes[] = {{1, 1, 1}, {1, 40, 16}, {13, 1, 1}, {13, 37, 8}, {1000, 70, 32}, {2483, 9, 4}};
    const struct {
        int compression;
        uint32_t options;
    } codings[] = {
        {COMPRESSION_CCITTFAX4, 0}, {COMPRESSION_CCITTFAX3, 0}, {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING}};
    for (const auto& shape : shapes) {
        const std::size_t rowBytes = (static_cast<std::size_t>(shape.width) + 7) / 8;
        // Rows of three kinds in turn: blank, noise, and long runs.
        std::vector<uint8_t> packed(rowBytes * shape.height);
        for (int y = 0; y < shape.height; ++y)
            for (std::size_t i = 0; i < rowBytes; ++i)
                packed[rowBytes * y + i] = y % 3 == 0   ? 0
                                           : y % 3 == 1 ? static_cast<uint8_t>(random())
                                                        : static_cast<uint8_t>(i % 7 < 3 ? 0xFF : 0x00);
        // Bits past the width are padding, compared as 0.
        if (shape.width % 8 != 0)
            for (int y = 0; y < shape.height; ++y)
                packed[rowBytes * y + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - shape.width % 8));
        for (const auto& coding : codings)
            for (int photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
                SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " in strips of "
                                                << shape.stripRows << ", compression " << coding.compression
                                                << " options " << coding.options << ", photometric " << photometric);
                EXPECT_EQ(RoundTrip(scratch.Path("fax.tif"), packed, shape.width, shape.height, shape.stripRows,
                                    coding.compression, coding.options, photometric),
                          packed);
            }
    }
}

}  // namespace
