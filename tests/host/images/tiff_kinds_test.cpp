// TIFF as cameras, scanners and fax software write it, made with libtiff
// (old-style JPEG by hand) and checked pixel by pixel against plain
// computations: associated alpha, YCbCr, separate planes, bilevel and
// low-bit grey, white-is-zero, palette; through the codec and through fxhost.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "formats.h"
#include "image_file.h"
#include "host/decode_image.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "tiff_form.h"
#include "tiff_samples.h"
#include "host/tool.h"

namespace {

using hosttest::Picture;
using hosttest::RawTiff;
using hosttest::ToolRun;

using Decoded = hosttest::DecodedPage;

// The TIFF form a page was read with (the defaults when it has none).
images::TiffForm TiffFormOf(const images::ImageDesc& desc) {
    const images::TiffForm* form = images::FormOf<images::TiffForm>(desc);
    // A non-fatal check is needed here because gtest's fatal assertions cannot be used in a
    // function that returns a value. A missing form is therefore reported, and the return below
    // hands back a default form instead of following a null pointer.
    EXPECT_NE(form, nullptr) << "a TIFF page keeps its form";
    return form != nullptr ? *form : images::TiffForm();
}

// Frame rows of interleaved file-order samples: RGB rows hold blue, green, red.
std::vector<uint8_t> FrameOrder(const std::vector<uint8_t>& samples, int step, int colour) {
    // A pixel takes step samples, of which the first colour ones are kept and the rest, such as
    // alpha, are dropped. Only three-colour pixels are reversed: with step 4 and colour 3, the
    // samples 10 20 30 99 become 30 20 10. Grey and four-ink pixels keep their order, and an
    // incomplete pixel at the end is left out.
    std::vector<uint8_t> rows;
    for (size_t i = 0; i + step <= samples.size(); i += step)
        for (int c = 0; c < colour; ++c) rows.push_back(samples[i + (colour == 3 ? 2 - c : c)]);
    return rows;
}

// Stored rows of a planar page from an interleaved picture.
std::vector<uint8_t> Planes(const Picture& p) {
    // Channel c starts at sample c and recurs after p.channels samples, so two pixels 1 2 3 and 4
    // 5 6 become 1 4 2 5 3 6, one whole plane after another.
    std::vector<uint8_t> planes;
    for (int c = 0; c < p.channels; ++c)
        for (size_t i = c; i < p.samples.size(); i += p.channels) planes.push_back(p.samples[i]);
    return planes;
}

// --- associated alpha -------------------------------------------------------

uint8_t Unassociate(uint8_t c, uint8_t a) {
    // Adding a / 2 rounds to the nearest value: colour 100 at alpha 200 gives (25500 + 100) / 200
    // = 128. Alpha 0 has no colour to recover and would divide by zero, so it gives 0. The minimum
    // catches a colour stored above its alpha, whose quotient would not fit in a byte.
    return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}
// Adding 127, half of 255 rounded down, rounds to the nearest value: colour 128 at alpha 200 gives
// (25600 + 127) / 255 = 100, which is the stored value that Unassociate turns into 128.
uint8_t Associate(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// A picture with alpha last whose colour is stored premultiplied, as such files hold it.
Picture Premultiplied(int width, int height, int channels) {
    Picture p = hosttest::Pattern(width, height, channels);
    // The inner loop stops one short of the last channel, so the alpha stays as the pattern made
    // it while the samples before it are scaled by it. This leaves no colour above its alpha, as
    // PremultiplyingUndoesUnpremultiplying also requires.
    for (size_t i = 0; i < p.samples.size(); i += channels)
        for (int c = 0; c + 1 < channels; ++c)
            p.samples[i + c] = Associate(p.samples[i + c], p.samples[i + channels - 1]);
    return p;
}

// Writes grey, RGB and CMYK pages with associated alpha and expects the codec to hand over
// straight colour in the rows and the untouched alpha in the extras. The form must still report
// associated alpha, since a writer needs that to premultiply again.
TEST(TiffKinds, AssociatedAlphaIsUndoneForTheModule) {
    struct Case {
        const char* name;
        int photometric, channels;
    } cases[] = {{"grey-alpha", PHOTOMETRIC_MINISBLACK, 2},
                 {"rgba", PHOTOMETRIC_RGB, 4},
                 {"cmyk-alpha", PHOTOMETRIC_SEPARATED, 5}};
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = Premultiplied(32, 24, c.channels);
        RawTiff page{32, 24, c.photometric, 8, c.channels};
        page.extraKind = EXTRASAMPLE_ASSOCALPHA;
        page.compression = COMPRESSION_LZW;
        // Five does not divide 24, so the page ends in a short strip of four rows.
        page.rowsPerStrip = 5;
        page.data = p.samples;
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(TiffFormOf(got.desc).alphaKind, EXTRASAMPLE_ASSOCALPHA);
        // The expected colour is worked out in place on a copy of the stored samples. The alpha is
        // read before its pixel is changed and is itself left alone, because the loop covers only
        // the samples before it.
        std::vector<uint8_t> straight = p.samples, alpha;
        for (size_t i = 0; i < straight.size(); i += c.channels) {
            const uint8_t a = straight[i + c.channels - 1];
            for (int k = 0; k + 1 < c.channels; ++k) straight[i + k] = Unassociate(straight[i + k], a);
            alpha.push_back(a);
        }
        // The last channel is the alpha, so channels - 1 samples are colour: 1, 3 or 4. Only the
        // RGB page is therefore reversed into blue, green, red.
        EXPECT_EQ(got.rows, FrameOrder(straight, c.channels, c.channels - 1));
        EXPECT_EQ(got.extras, alpha);
    }
}

// Every stored value a premultiplied file can hold (colour at most alpha)
// comes back unchanged through unpremultiplying and premultiplying.
TEST(TiffKinds, PremultiplyingUndoesUnpremultiplying) {
    // The inner loop ends at c == a because larger colours cannot survive the round trip: 200 at
    // alpha 100 is clamped to 255 and comes back as 100. Up to the alpha nothing is clamped, and
    // the scaled-up value keeps enough precision to return to c.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c <= a; ++c) {
            uint8_t pixel[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(a)};
            images::Unpremultiply(pixel, 1, 1, 2);
            ASSERT_EQ(pixel[0], Unassociate(static_cast<uint8_t>(c), static_cast<uint8_t>(a))) << c << " " << a;
            images::Premultiply(pixel, 1, 1, 2);
            ASSERT_EQ(pixel[0], a == 0 ? 0 : c) << c << " " << a;
        }
}

// A pure red pixel of alpha 1 is stored (1, 0, 0): it is thresholded as red
// and written back premultiplied, never above its alpha.
TEST(TiffKinds, FxhostThresholdsTheColourOfAssociatedAlpha) {
    hosttest::Scratch scratch;
    Picture p = Premultiplied(16, 16, 4);
    // Unpremultiplied, the stored 1 at alpha 1 becomes 255, so the threshold sees full red instead
    // of a nearly black 1. The resulting 255 is premultiplied to (255 * 1 + 127) / 255 = 1, which
    // is why this pixel must come back exactly as it went in.
    const uint8_t red[] = {1, 0, 0, 1};
    std::copy(red, red + 4, p.samples.begin());
    RawTiff page{16, 16, PHOTOMETRIC_RGB, 8, 4};
    page.extraKind = EXTRASAMPLE_ASSOCALPHA;
    page.compression = COMPRESSION_ADOBE_DEFLATE;
    page.data = p.samples;
    const std::string in = scratch.Path("in.tif"), out = scratch.Path("out.tif");
    ASSERT_TRUE(hosttest::WriteRawTiff(in, {page}));
    ToolRun run = hosttest::Fxhost({"apply", in, "-o", out, "--params", "0 50 50 50 0"});
    ASSERT_EQ(run.code, 0) << run.err;
    RawTiff back;
    ASSERT_TRUE(hosttest::ReadRawTiff(out, &back));
    EXPECT_EQ(back.extraKind, EXTRASAMPLE_ASSOCALPHA);
    EXPECT_EQ(back.compression, COMPRESSION_ADOBE_DEFLATE);
    std::vector<uint8_t> expected = p.samples;
    // The expected file is made in three steps per colour sample: undo the alpha, threshold at 50,
    // apply the alpha again. The alpha sample at i + 3 is never written, so it serves both
    // conversions unchanged.
    for (size_t i = 0; i < expected.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            expected[i + c] = Associate(hosttest::ThresholdOracle(50, Unassociate(expected[i + c], expected[i + 3])),
                                        expected[i + 3]);
    // The red pixel is compared on its own first, so that a failure there shows its four bytes and
    // not only a difference somewhere in the page.
    EXPECT_EQ(std::vector<uint8_t>(back.data.begin(), back.data.begin() + 4), std::vector<uint8_t>(red, red + 4));
    EXPECT_EQ(back.data, expected);
}

// --- YCbCr ------------------------------------------------------------------

struct Model {
    // The weights of red, green and blue in the luma. They add up to 1, which ToRgb relies on when
    // it solves for green.
    double lr = 0.299, lg = 0.587, lb = 0.114;
    // Three pairs of codes, for Y, Cb and Cr in turn. The first of a pair is the code for zero and
    // the second the code for full scale, so the two must differ or ToRgb divides by zero.
    double ref[6] = {0, 255, 128, 255, 128, 255};
};

// The conversion of the TIFF's YCbCr model, written out plainly.
void ToRgb(const Model& m, int y, int cb, int cr, uint8_t* rgb) {
    // Stretches the luma codes to 0 to 255. With the reference 16 to 235, code 16 becomes 0 and
    // code 235 becomes 255; codes outside that range fall outside 0 to 255 and are clamped only at
    // the end.
    const double Y = (y - m.ref[0]) * 255 / (m.ref[1] - m.ref[0]);
    // Chroma is centred on zero and scaled to 127 at its full code: with the reference 128 to 240,
    // code 240 gives 112 * 127 / 112 = 127. With the default reference this only subtracts 128.
    const double Cb = (cb - m.ref[2]) * 127 / (m.ref[3] - m.ref[2]);
    const double Cr = (cr - m.ref[4]) * 127 / (m.ref[5] - m.ref[4]);
    // Green is what remains of the luma after red and blue take their weighted shares, so it has
    // to use them before they are clamped. With the default model, Y 128, Cb 128 and Cr 255 give
    // red 306.05, blue 128 and green 37.3, stored as 255, 128 and 37; taking red as 255 would
    // shift the green.
    const double r = Y + Cr * (2 - 2 * m.lr), b = Y + Cb * (2 - 2 * m.lb), g = (Y - m.lr * r - m.lb * b) / m.lg;
    const double values[] = {r, g, b};
    // The type is named because std::lround returns long while the bounds are int, and std::clamp
    // cannot deduce one type from both.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::clamp<long>(std::lround(values[i]), 0, 255));
}

// RGB pixels, in file order, of YCbCr blocks stored h by v, each block's
// chroma shared by its pixels.
std::vector<uint8_t> FromBlocks(const std::vector<uint8_t>& blocks, int width, int height, int h, int v,
                                const Model& m) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // A block holds h * v luma samples followed by one Cb and one Cr. The number of blocks across
    // is rounded up, so a width of 35 at h = 2 takes 18 blocks of 6 bytes, the last of them only
    // partly inside the picture.
    const int across = (width + h - 1) / h, size = h * v + 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Picks the block that covers the pixel. At 2 by 2 and width 35, pixel (34, 20) lies
            // in block row 10, column 17, so its block is number 10 * 18 + 17 = 197 and starts at
            // byte 1182.
            const uint8_t* block = &blocks[(static_cast<size_t>(y / v) * across + x / h) * size];
            // Within the block the luma samples run row by row, so the remainders of x and y
            // select one, and the two chroma samples follow the last luma. Luma that pads a
            // partial block is never looked up.
            ToRgb(m, block[(y % v) * h + x % h], block[h * v], block[h * v + 1],
                  &rgb[(static_cast<size_t>(y) * width + x) * 3]);
        }
    return rgb;
}

// Stores made-up YCbCr blocks without loss and compares the codec's rows with FromBlocks. The
// cases vary the block shape, the compression, the strip height and the reference codes, so that a
// mistake in unpacking can be told from one in the conversion by which cases fail.
TEST(TiffKinds, YCbCrIsReadAsRgb) {
    struct Case {
        const char* name;
        // A nonzero rowsPerStrip must be a multiple of v, since a strip that cuts through a block
        // is refused, as MalformedKindsAreRefusedWithAReason shows.
        int compression, h, v, rowsPerStrip;
        bool studio;  // Rec. 709 weights, codes 16 to 235 and 240
    } cases[] = {
        {"none-1x1", COMPRESSION_NONE, 1, 1, 0, false},
        {"none-2x2", COMPRESSION_NONE, 2, 2, 4, false},
        {"lzw-2x1", COMPRESSION_LZW, 2, 1, 3, false},
        {"deflate-4x2", COMPRESSION_ADOBE_DEFLATE, 4, 2, 6, false},
        {"lzw-4x4", COMPRESSION_LZW, 4, 4, 0, false},
        {"none-2x2-studio", COMPRESSION_NONE, 2, 2, 8, true},
        {"packbits-1x1-studio", COMPRESSION_PACKBITS, 1, 1, 5, true},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTiff page{35, 21, PHOTOMETRIC_YCBCR, 8, 3};  // odd sizes: partial blocks
        page.compression = c.compression;
        page.subH = c.h;
        page.subV = c.v;
        page.rowsPerStrip = c.rowsPerStrip;
        Model m;
        if (c.studio) {
            // The float literals matter: the model starts from the same single-precision weights
            // that are given to the page below, so the expected pixels do not differ from the
            // decoded ones through rounding of the weights. Both copies must be changed together.
            m = Model{0.2126f, 0.7152f, 0.0722f, {16, 235, 128, 240, 128, 240}};  // as the file holds them
            page.luma = {0.2126f, 0.7152f, 0.0722f};
            page.reference = {16, 235, 128, 240, 128, 240};
        }
        const size_t bytes = page.RowBytes() * page.StoredRows();
        // The products of 37 alone would repeat after 256 bytes; the added i / 7 breaks that
        // period, so a block or row read from the wrong place shows. The bytes also fall outside
        // the studio range, which exercises the clamping.
        for (size_t i = 0; i < bytes; ++i) page.data.push_back(static_cast<uint8_t>(i * 37 + i / 7));
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.dataType, 3);
        EXPECT_EQ(got.desc.extraSamples, 0);
        std::vector<uint8_t> expected = FrameOrder(FromBlocks(page.data, 35, 21, c.h, c.v, m), 3, 3);
        // The sizes must agree before the loop below indexes both vectors. Comparing sample by
        // sample then lets the message name the column and row, counted over the width of 35.
        ASSERT_EQ(got.rows.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(got.rows[i], expected[i]) << "pixel " << i / 3 % 35 << ", " << i / 3 / 35;
    }
}

// JPEG-compressed YCbCr, as libtiff writes it from RGB; the reference is what
// libtiff itself decodes to RGB.
TEST(TiffKinds, JpegYCbCrIsReadAsTheLibraryDecodesIt) {
    // JPEG loses detail, so the source picture cannot serve as the reference. The page is written
    // once in strips and once in tiles, and the codec must agree exactly with libtiff's own RGB
    // reading of the same file.
    hosttest::Scratch scratch;
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiles" : "strips");
        const std::string path = scratch.Path("jpeg.tif");
        Picture p = hosttest::Pattern(40, 33, 3);
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 40);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 33);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Lets the calls below pass RGB while the file holds YCbCr, with libtiff converting
        // between them. This is a setting of the JPEG codec and not a tag in the file, so it has
        // to come after the compression is set, and again after a file is reopened.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        if (tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
            // One buffer serves for the tiles in turn. The 40 by 33 page needs three tiles across
            // and three down, and the last row of tiles holds a single picture row.
            std::vector<uint8_t> tile(16 * 16 * 3);
            for (int ty = 0; ty < 33; ty += 16)
                for (int tx = 0; tx < 40; tx += 16) {
                    // Fills a whole tile even where it reaches past the picture. The bounds are
                    // tested before p.At is called, so positions outside the picture get 0 and are
                    // never looked up.
                    for (int r = 0; r < 16; ++r)
                        for (int x = 0; x < 16; ++x)
                            for (int k = 0; k < 3; ++k)
                                tile[(r * 16 + x) * 3 + k] = ty + r < 33 && tx + x < 40 ? p.At(tx + x, ty + r, k) : 0;
                    ASSERT_GE(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0), 0);
                }
        } else {
            // With chroma halved in both directions, JPEG codes 16 rows at a time, so the strips
            // must be a multiple of 16 rows high. The 33 rows make strips of 16, 16 and 1.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
            for (int y = 0; y < 33; ++y) ASSERT_GE(TIFFWriteScanline(tiff, &p.samples[y * 40 * 3], y, 0), 0);
        }
        // Closing writes out what is still pending, including the directory, so it must happen
        // before the file is opened again for reading.
        TIFFClose(tiff);

        std::vector<uint32_t> raster(40 * 33);
        tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // The orientation is given because the plain TIFFReadRGBAImage fills the raster from the
        // bottom row up, while the decoded rows are compared from the top down.
        ASSERT_TRUE(TIFFReadRGBAImageOriented(tiff, 40, 33, raster.data(), ORIENTATION_TOPLEFT, 0));
        TIFFClose(tiff);
        std::vector<uint8_t> expected;
        // A raster value packs red, green, blue and alpha into 32 bits. The macros take the first
        // three out in file order, and FrameOrder reverses them for the comparison.
        for (uint32_t v : raster)
            expected.insert(expected.end(), {uint8_t(TIFFGetR(v)), uint8_t(TIFFGetG(v)), uint8_t(TIFFGetB(v))});
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.dataType, 3);
        EXPECT_EQ(got.rows, FrameOrder(expected, 3, 3));
    }
}

// Old-style JPEG: libtiff's decoder hands over YCbCr blocks, converted here.
TEST(TiffKinds, OldStyleJpegYCbCrIsReadAsRgb) {
    hosttest::Scratch scratch;
    for (int h : {1, 2}) {
        SCOPED_TRACE(h);
        const std::string path = scratch.Path("old.tif");
        ASSERT_TRUE(hosttest::WriteOldJpegTiff(path, hosttest::Pattern(24, 18, 3), h, h));
        // The expected pixels start from the blocks read back from the file, not from the pattern,
        // because JPEG has already changed the pattern. That leaves only the conversion to be
        // compared, done here with the default model.
        RawTiff stored;
        ASSERT_TRUE(hosttest::ReadRawTiff(path, &stored));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.dataType, 3);
        EXPECT_EQ(got.rows, FrameOrder(FromBlocks(stored.data, 24, 18, h, h, Model{}), 3, 3));
    }
}

// Written as RGB: in the input's compression when it holds the result
// exactly, LZW in place of either JPEG.
TEST(TiffKinds, FxhostWritesYCbCrAsRgb) {
    hosttest::Scratch scratch;
    RawTiff packed{20, 10, PHOTOMETRIC_YCBCR, 8, 3};
    packed.compression = COMPRESSION_ADOBE_DEFLATE;
    packed.subH = packed.subV = 2;
    for (size_t i = 0; i < packed.RowBytes() * packed.StoredRows(); ++i)
        packed.data.push_back(static_cast<uint8_t>(i * 53));
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("deflate.tif"), {packed}));
    ASSERT_TRUE(hosttest::WriteOldJpegTiff(scratch.Path("old.tif"), hosttest::Pattern(24, 16, 3), 2, 2));
    const std::pair<const char*, int> cases[] = {{"deflate.tif", COMPRESSION_ADOBE_DEFLATE},
                                                 {"old.tif", COMPRESSION_LZW}};
    for (const auto& [name, compression] : cases) {
        SCOPED_TRACE(name);
        const std::string in = scratch.Path(name), out = scratch.Path(std::string("out-") + name);
        // The input is decoded first, so that its RGB rows become the source for the expected
        // result. The conversion itself is covered by the tests above; this one checks the
        // thresholding and the form of the output.
        Decoded seen;
        ASSERT_TRUE(hosttest::DecodeImage(in, &seen));
        ToolRun run = hosttest::Fxhost({"apply", in, "-o", out, "--params", "0 30 50 70 0"});
        ASSERT_EQ(run.code, 0) << run.err;
        Picture back;
        int photometric = 0, written = 0;
        ASSERT_TRUE(hosttest::ReadTiff(out, &back, &photometric, &written));
        EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(written, compression);
        std::vector<uint8_t> expected;
        // The levels given to fxhost are red 30, green 50 and blue 70, so they are listed
        // backwards to match rows in which sample i % 3 == 0 is blue.
        const int levels[] = {70, 50, 30};  // frame rows are blue, green, red
        for (size_t i = 0; i < seen.rows.size(); ++i)
            expected.push_back(hosttest::ThresholdOracle(levels[i % 3], seen.rows[i]));
        EXPECT_EQ(FrameOrder(back.samples, 3, 3), expected);
    }
}

// --- separate planes --------------------------------------------------------

TEST(TiffKinds, SeparatePlanesAreReadIntoPixelOrder) {
    struct Case {
        const char* name;
        int photometric, channels, compression;
        bool tiled;
    } cases[] = {
        {"grey-alpha", PHOTOMETRIC_MINISBLACK, 2, COMPRESSION_LZW, false},
        {"rgb", PHOTOMETRIC_RGB, 3, COMPRESSION_NONE, false},
        {"rgba", PHOTOMETRIC_RGB, 4, COMPRESSION_ADOBE_DEFLATE, false},
        {"cmyk", PHOTOMETRIC_SEPARATED, 4, COMPRESSION_PACKBITS, false},
        {"rgb-tiles", PHOTOMETRIC_RGB, 3, COMPRESSION_LZW, true},
        {"cmyk-alpha-tiles", PHOTOMETRIC_SEPARATED, 5, COMPRESSION_NONE, true},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither side is a multiple of the strip height or tile size, so strips of 5 rows end in
        // one of 3, and tiles of 16 need a grid of 3 by 2 in a plane with partly filled edges.
        Picture p = hosttest::Pattern(37, 23, c.channels);
        // The number of colour samples follows from the kind of page: three for RGB, four for CMYK
        // and one for grey. A channel beyond that is an extra sample, expected in got.extras
        // instead of the rows.
        const int colour = c.photometric == PHOTOMETRIC_RGB ? 3 : c.photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
        RawTiff page{37, 23, c.photometric, 8, c.channels, PLANARCONFIG_SEPARATE, c.compression, 5};
        if (c.tiled) page.tileWidth = page.tileLength = 16;
        // The alpha is declared unassociated so that the colours should come back exactly as
        // stored. As associated alpha they would be divided by it, and the plain comparison below
        // would not hold.
        if (c.channels > colour) page.extraKind = EXTRASAMPLE_UNASSALPHA;
        page.data = Planes(p);
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.extraSamples, c.channels - colour);
        EXPECT_EQ(got.rows, FrameOrder(p.samples, c.channels, colour));
        std::vector<uint8_t> extras;
        // Walks the interleaved picture and keeps the samples whose place within the pixel lies
        // past the colours. The codec must bring the extra plane back to this order, pixel by
        // pixel.
        for (size_t i = 0; i < p.samples.size(); ++i)
            if (static_cast<int>(i % c.channels) >= colour) extras.push_back(p.samples[i]);
        EXPECT_EQ(got.extras, extras);
    }
}

// --- bilevel, low-bit and white-is-zero grey, palette ---------------------------

// 1-bit rows packed from the most significant bit, a bit for each nonzero value.
std::vector<uint8_t> PackRows(const std::vector<uint8_t>& values, int width, int bits) {
    // Rows are padded to whole bytes, so 45 pixels take 6 bytes at 1 bit and 23 bytes at 4 bits. A
    // new row then starts at a fresh byte and the unused bits stay zero.
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * (values.size() / width), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t y = i / width, x = i % width, bit = x * bits;
        // The first value of a byte goes to its highest bits: at 2 bits, value 3 at x = 1 is
        // shifted by 8 - 2 - 2 = 4 and sets 0x30. A value must fit in the given bits or it would
        // spill into its neighbour, and bits must be 1, 2 or 4 so that no value straddles two
        // bytes.
        packed[y * rowBytes + bit / 8] |= static_cast<uint8_t>(values[i] << (8 - bits - bit % 8));
    }
    return packed;
}

// Ones and zeros, with runs of uneven length that shift from row to row, which gives the fax
// codings something to compress. The first row starts 1 0 0 0 0 0 0 1.
std::vector<uint8_t> Dots(int width, int height) {
    std::vector<uint8_t> bits;
    for (int i = 0; i < width * height; ++i) bits.push_back(((i * 7) / 5 + i / width) % 3 == 0);
    return bits;
}

// Writes grey at 1, 2, 4 and 8 bits in both conventions and through the fax codings, and expects
// ordinary 8-bit grey in which 0 is black. Only the 1-bit pages may be reported as bilevel.
TEST(TiffKinds, LowBitAndWhiteIsZeroGreyAreReadAsGrey) {
    struct Case {
        const char* name;
        int bits, photometric, compression, faxOptions;
    } cases[] = {
        {"g4-black-is-zero", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, -1},
        {"g4-white-is-zero", 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, -1},
        {"g3-1d", 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 0},
        {"g3-2d", 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
        {"rle", 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTRLE, -1},
        {"1-bit-plain", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, -1},
        {"2-bit", 2, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, -1},
        {"4-bit-white-is-zero", 4, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, -1},
        {"8-bit-white-is-zero", 8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, -1},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 45, height = 19, top = (1 << c.bits) - 1;
        std::vector<uint8_t> values = Dots(width, height);
        // The remainder keeps the values between 0 and top, the largest the depth can hold, as
        // PackRows requires.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<uint8_t>((values[i] ? i * 5 : i) % (top + 1));
        RawTiff page{width, height, c.photometric, c.bits, 1, PLANARCONFIG_CONTIG, c.compression, 8};
        page.faxOptions = c.faxOptions;
        page.data = c.bits == 8 ? values : PackRows(values, width, c.bits);
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.dataType, 0);
        EXPECT_EQ(TiffFormOf(got.desc).bilevel, c.bits == 1);
        std::vector<uint8_t> expected;
        for (uint8_t v : values) {
            // Spreads 0 to top over 0 to 255. A 4-bit 7 becomes 7 * 255 / 15 = 119, and in a
            // white-is-zero page 255 - 119 = 136. The tops 1, 3, 15 and 255 all divide 255, so the
            // scaling is exact.
            const int grey = (v * 255 + top / 2) / top;
            expected.push_back(static_cast<uint8_t>(c.photometric == PHOTOMETRIC_MINISWHITE ? 255 - grey : grey));
        }
        EXPECT_EQ(got.rows, expected);
    }
}

// A bilevel page comes out bilevel, in its coding and with its convention,
// since a grey result holds only 0 and 255; in PNG it is 8-bit grey.
TEST(TiffKinds, FxhostWritesBilevelBackAsBilevel) {
    struct Case {
        const char* name;
        int photometric, compression, faxOptions;
    } cases[] = {
        {"g4.tif", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, -1},
        {"g4-black.tif", PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, -1},
        {"g3-2d.tif", PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
        {"plain.tif", PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, -1},
        {"jbig-like.tif", PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, -1},
    };
    hosttest::Scratch scratch;
    const int width = 61, height = 30;
    const std::vector<uint8_t> dots = Dots(width, height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTiff page{width, height, c.photometric, 1, 1, PLANARCONFIG_CONTIG, c.compression};
        page.faxOptions = c.faxOptions;
        page.data = PackRows(dots, width, 1);
        const std::string in = scratch.Path(c.name), out = scratch.Path(std::string("out-") + c.name);
        ASSERT_TRUE(hosttest::WriteRawTiff(in, {page}));
        // The input's form with --depth 8, as earlier versions wrote it; by
        // default its fax coding, or Group 4 for one it had none.
        const bool fax = c.compression == COMPRESSION_CCITTRLE || c.compression == COMPRESSION_CCITTFAX3 ||
                         c.compression == COMPRESSION_CCITTFAX4;
        for (bool eightBit : {true, false}) {
            // A page of only 0 and 255 passes a grey level of 50 unchanged, which is why the
            // stored bits can be compared with the input's below.
            std::vector<std::string> args = {"apply", in, "-o", out, "--params", "1 50 50 50 50"};
            if (eightBit) args.insert(args.end(), {"--depth", "8"});
            ToolRun run = hosttest::Fxhost(args);
            ASSERT_EQ(run.code, 0) << run.err;
            RawTiff back;
            ASSERT_TRUE(hosttest::ReadRawTiff(out, &back));
            EXPECT_EQ(back.bits, 1);
            EXPECT_EQ(back.photometric, c.photometric);
            // The condition reads as (eightBit || fax). So the uncompressed and PackBits pages
            // turn into Group 4 only when no depth is asked for, and in that case the fax options
            // are expected to be -1 as well.
            EXPECT_EQ(back.compression, eightBit || fax ? c.compression : COMPRESSION_CCITTFAX4) << eightBit;
            EXPECT_EQ(back.faxOptions, eightBit || fax ? c.faxOptions : -1);
            EXPECT_EQ(back.data, page.data);
        }
    }
    // Blended with a mask the result holds values between 0 and 255: 8-bit grey.
    Picture half{width, height, 1, std::vector<uint8_t>(static_cast<size_t>(width) * height, 128)};
    // An even mask of 128 mixes the result with the original about half and half, so a black dot
    // under a white result lands between 0 and 255, which a bilevel page could not hold.
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("half.pgm"), half));
    const std::string blended = scratch.Path("blended.tif");
    // Reads g4.tif as the loop above left it in the scratch directory, so that case must stay in
    // the table under this name.
    ToolRun run = hosttest::Fxhost({"apply", scratch.Path("g4.tif"), "-o", blended, "--mask", scratch.Path("half.pgm"),
                                    "--params", "1 102 102 102 102"});  // every result 255
    ASSERT_EQ(run.code, 0) << run.err;
    Decoded mixed;
    ASSERT_TRUE(hosttest::DecodeImage(blended, &mixed));
    EXPECT_FALSE(TiffFormOf(mixed.desc).bilevel);
    // In this white-is-zero page a set dot is black, so it is the dots that must come out between
    // black and white. The other pixels are 255 both before and after, and no mixture of the two
    // can change them.
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i])
            ASSERT_TRUE(mixed.rows[i] > 0 && mixed.rows[i] < 255) << i << ": " << int(mixed.rows[i]);
        else
            ASSERT_EQ(mixed.rows[i], 255) << i;

    const std::string png = scratch.Path("g4.png");
    run = hosttest::Fxhost({"apply", scratch.Path("g4.tif"), "-o", png});
    ASSERT_EQ(run.code, 0) << run.err;
    Picture grey;
    ASSERT_TRUE(hosttest::ReadPng(png, &grey));
    ASSERT_EQ(grey.channels, 1);
    for (size_t i = 0; i < dots.size(); ++i) ASSERT_EQ(grey.samples[i], dots[i] ? 0 : 255) << i;  // white is zero
}

// Writes index pages with a colour map and expects RGB rows. The map is built twice, once as
// 16-bit values and once as plain bytes, and a reader has to tell the two apart by the values
// alone.
TEST(TiffKinds, PaletteIsExpandedToRgb) {
    struct Case {
        const char* name;
        int bits;
        bool eightBitMap;  // a map of 8-bit values, as some writers store it
    } cases[] = {{"8-bit", 8, false}, {"4-bit", 4, false}, {"1-bit", 1, false}, {"8-bit-map-of-bytes", 8, true}};
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int entries = 1 << c.bits, width = 33, height = 9;
        RawTiff page{width, height, PHOTOMETRIC_PALETTE, c.bits, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 4};
        std::vector<uint8_t> colours;
        // The colours are kept interleaved here, three to an entry, which is handy for the
        // expected pixels; the map written below needs another order.
        for (int i = 0; i < entries * 3; ++i) colours.push_back(static_cast<uint8_t>(i * 89 + 3));
        page.colourMap.resize(entries * 3);
        // A TIFF colour map holds the reds of all entries, then the greens, then the blues, so
        // channel ch of entry i goes to ch * entries + i.
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < entries; ++i) {
                // The map of bytes uses halved values, at most 127, so no entry looks like a
                // 16-bit one. Otherwise a byte is widened by 257, which takes 255 to exactly 65535
                // and comes back as the same byte.
                const uint8_t v = c.eightBitMap ? colours[i * 3 + ch] / 2 : colours[i * 3 + ch];
                page.colourMap[ch * entries + i] = c.eightBitMap ? v : static_cast<uint16_t>(v * 257);
            }
        std::vector<uint8_t> indices, rgb;
        for (int i = 0; i < width * height; ++i) {
            indices.push_back(static_cast<uint8_t>((i * 13 + i / width) % entries));
            for (int ch = 0; ch < 3; ++ch) {
                const uint8_t v = colours[indices.back() * 3 + ch];
                // The same halving as in the map, or the expected pixels would not match what the
                // file holds.
                rgb.push_back(c.eightBitMap ? v / 2 : v);
            }
        }
        page.data = c.bits == 8 ? indices : PackRows(indices, width, c.bits);
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.dataType, 3);
        EXPECT_EQ(got.rows, FrameOrder(rgb, 3, 3));
    }
}

// --- 16-bit samples ----------------------------------------------------------

std::vector<uint8_t> Bytes16(const std::vector<uint16_t>& v) {
    std::vector<uint8_t> bytes(v.size() * 2);
    std::memcpy(bytes.data(), v.data(), bytes.size());  // libtiff writes the machine's order
    return bytes;
}

std::vector<uint16_t> Values16(const std::vector<uint8_t>& bytes) {
    std::vector<uint16_t> v(bytes.size() / 2);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. An odd byte at the end would be dropped by the division above.
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

// Samples spread over the whole 16-bit range, every 8-bit rounding seen.
std::vector<uint16_t> Deep(size_t count) {
    std::vector<uint16_t> v(count);
    // The cast wraps around at 65536, so the values sweep the range again and again: i = 25 gives
    // 67975 + 8 = 67983, stored as 2447.
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<uint16_t>(i * 2719 + i / 3);
    return v;
}

// The module sees each sample's nearest 8-bit value; extra samples travel whole.
TEST(TiffKinds, SixteenBitSamplesReachTheModuleAsTheirNearest8BitValues) {
    struct Case {
        const char* name;
        int photometric, channels, planar, extraKind;
    } cases[] = {
        {"grey", PHOTOMETRIC_MINISBLACK, 1, PLANARCONFIG_CONTIG, -1},
        {"grey-white-is-zero", PHOTOMETRIC_MINISWHITE, 1, PLANARCONFIG_CONTIG, -1},
        {"rgba", PHOTOMETRIC_RGB, 4, PLANARCONFIG_CONTIG, EXTRASAMPLE_UNASSALPHA},
        {"rgba-associated", PHOTOMETRIC_RGB, 4, PLANARCONFIG_CONTIG, EXTRASAMPLE_ASSOCALPHA},
        {"cmyk-planes", PHOTOMETRIC_SEPARATED, 4, PLANARCONFIG_SEPARATE, -1},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An extraKind of -1 means the page has no extra sample; any other value here stands for
        // one alpha channel after the colours.
        const int width = 23, height = 7, colour = c.extraKind >= 0 ? c.channels - 1 : c.channels;
        std::vector<uint16_t> samples = Deep(static_cast<size_t>(width) * height * c.channels);
        // Scales the colours down to at most their alpha, as associated alpha demands. The 64-bit
        // factor is needed because 16-bit operands are multiplied as int, and 65535 * 65535 does
        // not fit in one.
        if (c.extraKind == EXTRASAMPLE_ASSOCALPHA)
            for (size_t i = 0; i < samples.size(); i += c.channels)
                for (int k = 0; k < colour; ++k)
                    samples[i + k] = static_cast<uint16_t>(samples[i + k] * uint64_t{samples[i + colour]} / 65535);
        RawTiff page{width, height, c.photometric, 16, c.channels, c.planar, COMPRESSION_LZW, 3};
        page.extraKind = c.extraKind;
        std::vector<uint16_t> stored = samples;
        // Only the stored copy is rearranged plane by plane. The samples stay interleaved, because
        // the expected rows are worked out from them pixel by pixel.
        if (c.planar == PLANARCONFIG_SEPARATE) {
            stored.clear();
            for (int k = 0; k < c.channels; ++k)
                for (size_t i = k; i < samples.size(); i += c.channels) stored.push_back(samples[i]);
        }
        page.data = Bytes16(stored);
        const std::string path = scratch.Path(std::string(c.name) + ".tif");
        ASSERT_TRUE(hosttest::WriteRawTiff(path, {page}));
        Decoded got;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got));
        EXPECT_EQ(got.desc.bitsPerSample, 16);
        std::vector<uint8_t> nearest;
        std::vector<uint16_t> extras;
        for (size_t i = 0; i < samples.size(); ++i) {
            const size_t k = i % c.channels;
            uint32_t v = samples[i];
            if (k >= static_cast<size_t>(colour)) {
                // Extra samples are set aside at their full 16 bits and skip the rounding, so
                // nearest holds colours only and can be reordered with a step of colour.
                extras.push_back(samples[i]);
                continue;
            }
            if (c.extraKind == EXTRASAMPLE_ASSOCALPHA) {
                const uint32_t a = samples[i - k + colour];
                // Undoes the alpha at 16 bits, before any rounding to 8. The largest numerator,
                // 65535 * 65535 + 32767, still fits in 32 unsigned bits.
                v = a == 0 ? 0 : std::min<uint32_t>(65535, (v * 65535 + a / 2) / a);
            }
            if (c.photometric == PHOTOMETRIC_MINISWHITE) v = 65535 - v;
            // 65535 is 255 * 257, so dividing by 257 maps one range onto the other, and adding 128
            // rounds to the nearest: 385 gives 1 and 386 gives 2. The inversion above comes first,
            // at full depth.
            nearest.push_back(static_cast<uint8_t>((v + 128) / 257));
        }
        EXPECT_EQ(got.rows, FrameOrder(nearest, colour, colour));
        EXPECT_EQ(Values16(got.extras), extras);
    }
}

// Written at 16 bits (0 and 65535, alpha as it was) unless --depth 8 asks for 8.
TEST(TiffKinds, FxhostWritesSixteenBitTiffAtItsDepth) {
    hosttest::Scratch scratch;
    const int width = 19, height = 6;
    std::vector<uint16_t> samples = Deep(static_cast<size_t>(width) * height * 4);
    RawTiff page{width, height, PHOTOMETRIC_RGB, 16, 4, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE};
    page.extraKind = EXTRASAMPLE_UNASSALPHA;
    page.data = Bytes16(samples);
    const std::string in = scratch.Path("deep.tif");
    ASSERT_TRUE(hosttest::WriteRawTiff(in, {page}));
    for (bool eight : {false, true}) {
        SCOPED_TRACE(eight ? "--depth 8" : "16 bits");
        const std::string out = scratch.Path(eight ? "eight.tif" : "sixteen.tif");
        std::vector<std::string> args = {"apply", in, "-o", out, "--params", "0 20 50 80 0"};
        if (eight) args.insert(args.end(), {"--depth", "8"});
        ToolRun run = hosttest::Fxhost(args);
        ASSERT_EQ(run.code, 0) << run.err;
        RawTiff back;
        ASSERT_TRUE(hosttest::ReadRawTiff(out, &back));
        EXPECT_EQ(back.bits, eight ? 8 : 16);
        EXPECT_EQ(back.compression, COMPRESSION_ADOBE_DEFLATE);
        // In file order, red first, because back.data is compared as stored and not as frame rows.
        const int levels[] = {20, 50, 80};
        const std::vector<uint16_t> got =
            eight ? std::vector<uint16_t>(back.data.begin(), back.data.end()) : Values16(back.data);
        ASSERT_EQ(got.size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const size_t k = i % 4;
            // The threshold decides on the 8-bit value even when 16 bits are written, since that
            // is what the module sees. Only the two results then differ by depth, 255 or 65535,
            // while the alpha is rounded in one and copied whole in the other.
            const uint8_t nearest = static_cast<uint8_t>((samples[i] + 128) / 257);
            const uint16_t expected = k == 3
                                          ? (eight ? nearest : samples[i])
                                          : (hosttest::ThresholdOracle(levels[k], nearest) ? (eight ? 255 : 65535) : 0);
            ASSERT_EQ(got[i], expected) << "sample " << i;
        }
    }
}

// --- pages ------------------------------------------------------------------

// Every page is read in turn, each with its own size, kind and compression,
// and written back page after page through one writer.
TEST(TiffKinds, PagesAreReadAndWrittenInOrder) {
    hosttest::Scratch scratch;
    const int width = 29, height = 11;
    // The three pages differ in size, kind, layout and compression, so anything carried over from
    // one page to the next shows up as a wrong type, row length or coding.
    RawTiff fax{width, height, PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4};
    fax.data = PackRows(Dots(width, height), width, 1);
    Picture rgb = hosttest::Pattern(17, 5, 3), cmyk = hosttest::Pattern(8, 9, 4);
    RawTiff colour{17, 5, PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 2};
    colour.data = rgb.samples;
    RawTiff inks{8, 9, PHOTOMETRIC_SEPARATED, 8, 4, PLANARCONFIG_SEPARATE, COMPRESSION_ADOBE_DEFLATE, 4};
    inks.data = Planes(cmyk);
    const std::string in = scratch.Path("pages.tif"), out = scratch.Path("copy.tif");
    ASSERT_TRUE(hosttest::WriteRawTiff(in, {fax, colour, inks}));

    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(in, &problem);
    ASSERT_TRUE(reader) << problem.text;
    ASSERT_EQ(reader->Pages(), 3);
    std::unique_ptr<images::ImageWriter> writer =
        images::CreateImage(out, images::FindFormat("tiff"), reader->Desc(), nullptr, &problem);
    ASSERT_TRUE(writer) << problem.text;
    const int expectedTypes[] = {0, 3, 4};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // Both objects start on the first page, so they advance only from the second on. The
        // reader goes first, because its description must already be that of the new page when the
        // writer receives it.
        if (page > 0) {
            ASSERT_TRUE(reader->NextPage()) << reader->Error().text;
            ASSERT_TRUE(writer->NextPage(reader->Desc())) << writer->Error().text;
        }
        const images::ImageDesc& desc = reader->Desc();
        EXPECT_EQ(desc.dataType, expectedTypes[page]);
        // The row is sized anew for the page at hand: its width times its colour samples, so 29,
        // 51 and 32 bytes in turn.
        std::vector<uint8_t> row(static_cast<size_t>(desc.width) * images::ColourSamples(desc.dataType));
        for (int y = 0; y < desc.height; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
            ASSERT_TRUE(writer->WriteRow(row.data())) << writer->Error().text;
        }
    }
    // After the last page NextPage returns false without an error, which is how a caller tells the
    // end of the file from a failure.
    EXPECT_FALSE(reader->NextPage());
    EXPECT_FALSE(reader->Error());
    // The copy is complete only after Finish, so it comes before the file is opened again.
    ASSERT_TRUE(writer->Finish()) << writer->Error().text;

    TIFF* tiff = TIFFOpen(out.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3);
    TIFFClose(tiff);
    RawTiff first;
    ASSERT_TRUE(hosttest::ReadRawTiff(out, &first));
    EXPECT_EQ(first.compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(first.data, fax.data);
    // The later pages, read by the codec again.
    reader = images::OpenImage(out, &problem);
    // Moves on without reading a row of the first page, so skipping a page has to work as well as
    // finishing it.
    ASSERT_TRUE(reader && reader->NextPage());
    Decoded page;
    std::vector<uint8_t> row(17 * 3);
    for (int y = 0; y < 5; ++y) {
        ASSERT_TRUE(reader->ReadRow(row.data()));
        page.rows.insert(page.rows.end(), row.begin(), row.end());
    }
    EXPECT_EQ(page.rows, FrameOrder(rgb.samples, 3, 3));
    ASSERT_TRUE(reader->NextPage());
    EXPECT_EQ(reader->Desc().dataType, 4);
    EXPECT_EQ(TiffFormOf(reader->Desc()).compression, COMPRESSION_ADOBE_DEFLATE);
    // The buffers still hold the RGB page. The second of them must grow to 8 pixels of four inks
    // before a row is read into it.
    page.rows.clear();
    row.resize(8 * 4);
    for (int y = 0; y < 9; ++y) {
        ASSERT_TRUE(reader->ReadRow(row.data()));
        page.rows.insert(page.rows.end(), row.begin(), row.end());
    }
    // Four-ink rows keep the file's order, so they equal the picture without FrameOrder, although
    // the page was stored as separate planes.
    EXPECT_EQ(page.rows, cmyk.samples);
}

// fxhost runs every page, each with its own kind; a type of one page needs
// --page; --auto chooses each page's levels from that page.
TEST(TiffKinds, FxhostThresholdsEveryPage) {
    hosttest::Scratch scratch;
    const int width = 24, height = 9;
    RawTiff fax{width, height, PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4};
    fax.data = PackRows(Dots(width, height), width, 1);
    Picture rgb = hosttest::Pattern(31, 10, 3), cmyk = hosttest::Pattern(12, 14, 4);
    RawTiff colour{31, 10, PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 4};
    colour.data = rgb.samples;
    RawTiff inks{12, 14, PHOTOMETRIC_SEPARATED, 8, 4, PLANARCONFIG_SEPARATE, COMPRESSION_PACKBITS, 5};
    inks.data = Planes(cmyk);
    const std::string in = scratch.Path("pages.tif");
    ASSERT_TRUE(hosttest::WriteRawTiff(in, {fax, colour, inks}));

    const std::string out = scratch.Path("out.tif");
    // One set of levels serves pages of different kinds: the RGB page uses 20, 50 and 80, and the
    // CMYK page takes 40 for its fourth ink as well.
    ToolRun run = hosttest::Fxhost({"apply", in, "-o", out, "--params", "0 20 50 80 40"});
    ASSERT_EQ(run.code, 0) << run.err;
    Decoded pages[3];
    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(out, &problem);
    ASSERT_TRUE(reader) << problem.text;
    ASSERT_EQ(reader->Pages(), 3);
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            ASSERT_TRUE(reader->NextPage()) << reader->Error().text;
        }
        // The description is copied because the reader moves on to the next page, while the checks
        // come after the loop.
        pages[page].desc = reader->Desc();
        std::vector<uint8_t> row(static_cast<size_t>(reader->Desc().width) *
                                 images::ColourSamples(reader->Desc().dataType));
        for (int y = 0; y < reader->Desc().height; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data()));
            pages[page].rows.insert(pages[page].rows.end(), row.begin(), row.end());
        }
    }
    EXPECT_EQ(TiffFormOf(pages[0].desc).compression, COMPRESSION_CCITTFAX4);
    EXPECT_TRUE(TiffFormOf(pages[0].desc).bilevel);
    std::vector<uint8_t> dots;
    // A set bit is black in this white-is-zero page, and black and white pass the threshold
    // unchanged.
    for (uint8_t d : Dots(width, height)) dots.push_back(d ? 0 : 255);
    EXPECT_EQ(pages[0].rows, dots);
    EXPECT_EQ(TiffFormOf(pages[1].desc).compression, COMPRESSION_LZW);
    EXPECT_EQ(pages[1].rows, FrameOrder(hosttest::Expected(rgb, 3, {20, 50, 80}).samples, 3, 3));
    EXPECT_EQ(pages[2].desc.dataType, FRM_DATATYPE_CMYK);
    EXPECT_EQ(pages[2].rows, hosttest::Expected(cmyk, 4, {20, 50, 80, 40}).samples);

    // One page only: refused, nothing written, unless --page picks one.
    const std::string png = scratch.Path("out.png");
    run = hosttest::Fxhost({"apply", in, "-o", png});
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("--page"), std::string::npos) << run.err;
    // Exactly one newline: the refusal is a single line, and nothing else is written to the error
    // stream.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(png));
    // Pages are counted from 1, so this picks the RGB page, and 4 below is one past the end.
    run = hosttest::Fxhost({"apply", in, "-o", png, "--page", "2", "--params", "0 20 50 80 40"});
    ASSERT_EQ(run.code, 0) << run.err;
    Picture second;
    ASSERT_TRUE(hosttest::ReadPng(png, &second));
    EXPECT_EQ(second.samples, hosttest::Expected(rgb, 3, {20, 50, 80}).samples);
    run = hosttest::Fxhost({"apply", in, "-o", png, "--page", "4"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("has 3 pages, so there is no page 4"), std::string::npos) << run.err;

    // A level option must fit every page it goes to.
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("cyan.tif"), "--cyan", "30", "--page", "3"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Without --page the cyan level would also go to the grey first page, so the run is refused
    // and names that page, although the same option suited page 3 alone.
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("cyan.tif"), "--cyan", "30"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("--cyan does not fit"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(page 1), a grey image"), std::string::npos) << run.err;

    run = hosttest::Fxhost({"apply", in, "-o", out, "--auto"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The line for a page begins with its first colour, grey, red or cyan, which shows that the
    // levels were chosen for that page's own kind.
    for (const char* line : {"page 1: auto levels grey", "page 2: auto levels red", "page 3: auto levels cyan"})
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
}

// --- refusals ---------------------------------------------------------------

TEST(TiffKinds, MalformedKindsAreRefusedWithAReason) {
    hosttest::Scratch scratch;
    // A small, valid page of constant 128 with the given block shape; the cases below each spoil
    // one thing about it.
    auto ycbcr = [](int h, int v) {
        RawTiff page{8, 8, PHOTOMETRIC_YCBCR, 8, 3};
        page.subH = h;
        page.subV = v;
        page.data.assign(page.RowBytes() * page.StoredRows(), 128);
        return page;
    };
    RawTiff flat = ycbcr(1, 1);
    // The codes for black and white coincide, so scaling the luma would divide by zero, as the
    // first line of ToRgb shows.
    flat.reference = {0, 0, 128, 255, 128, 255};  // white is black
    RawTiff odd = ycbcr(4, 4);                    // patched to 3 by 4 below: libtiff writes no such file
    RawTiff split = ycbcr(2, 2);                  // strips of three rows cut blocks of two
    // The strip height must be set before the data is sized. Strips of 3, 3 and 2 rows need 2 + 2
    // + 1 = 5 rows of blocks, where the unsplit page needs 4, so the data is made larger than
    // before.
    split.rowsPerStrip = 3;
    split.data.assign(split.RowBytes() * 8, 128);
    RawTiff cut{16, 16, PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 16};
    cut.data = Planes(hosttest::Pattern(16, 16, 3));
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("flat.tif"), {flat}));
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("odd.tif"), {odd}));
    std::string patched = hosttest::ReadBytes(scratch.Path("odd.tif"));
    // The length is given because the pattern contains zero bytes, at the first of which a plain C
    // string would end.
    const size_t entry = patched.find(std::string("\x12\x02\x03\x00\x02\x00\x00\x00\x04", 9));
    ASSERT_NE(entry, std::string::npos);
    // The last of the nine matched bytes is the 4 that was written as the horizontal block size;
    // it becomes 3. The check above keeps this from writing at a position that was never found.
    patched[entry + 8] = 3;
    hosttest::WriteBytes(scratch.Path("odd.tif"), patched);
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("split.tif"), {split}));
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("cut.tif"), {cut}));
    // The planes follow one another after the directory: the last one is cut short.
    const std::string bytes = hosttest::ReadBytes(scratch.Path("cut.tif"));
    const size_t directory = bytes[4] + 256u * static_cast<uint8_t>(bytes[5]);
    hosttest::WriteBytes(scratch.Path("cut.tif"), bytes.substr(0, directory - 40));
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"flat.tif", "invalid YCbCr coefficients"},
        {"odd.tif", ""},  // refused by libtiff as it opens the file
        {"split.tif", "split its YCbCr blocks"},
        {"cut.tif", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded got;
        ::testing::AssertionResult read = hosttest::DecodeImage(scratch.Path(c.name), &got);
        ASSERT_FALSE(read);
        // The failed assertion result carries the codec's reason as its message, so the text can
        // be checked as well as the refusal.
        const std::string reason = read.message();
        EXPECT_FALSE(reason.empty());
        // An empty c.reason is found at position 0 in any text, so for the cases worded by libtiff
        // only the checks around this one count: there is a message, and it fits on one line.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
