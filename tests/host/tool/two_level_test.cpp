// Two-level results written as two-level files: every pixel as the 8-bit
// output (--depth 8) has it, read back by the tool and by the format's own
// library, in the form each type promises (1-bit grey, a palette of eight
// colours, Group 4), for widths that end inside a byte, one row, one
// column, pages of several kinds, on several threads; --region and --mask
// results stay 8-bit; a fax coding asked for what it cannot hold is refused.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"
#include "image_file.h"

namespace {

using hosttest::Fxhost;
using hosttest::ToolRun;

// Every row of every page as the tool's own reader gives it, each page after
// its size; "" when unreadable.
std::string Pixels(const std::string& path) {
    // Returns an empty text on any failure, so a caller has to check that its reference is not
    // empty before comparing: two unreadable files would otherwise count as equal.
    images::Problem problem;
    auto reader = images::OpenImage(path, &problem);
    if (!reader) return "";
    std::string all;
    // The reader stands on the first page once it is open, so the rows are read before NextPage is
    // asked for another.
    do {
        const images::ImageDesc& d = reader->Desc();
        // The size in front keeps pages apart whose samples agree but whose shapes do not, such as
        // 2x3 and 3x2.
        all += std::to_string(d.width) + "x" + std::to_string(d.height) + ":";
        std::vector<unsigned char> row(static_cast<std::size_t>(d.width) * images::ColourSamples(d.dataType));
        for (int y = 0; y < d.height; ++y) {
            if (!reader->ReadRow(row.data())) return "";
            all.append(row.begin(), row.end());
        }
    } while (reader->NextPage());
    // The loop also ends when moving to the next page fails, so the error is checked here;
    // otherwise a file cut short would pass as one with fewer pages.
    return reader->Error() ? "" : all;
}

// PNG's IHDR bit depth and colour type; BMP's bits a pixel.
std::pair<int, int> PngForm(const std::string& path) {
    // The 8-byte signature, the chunk's length and type and the two 4-byte dimensions come first,
    // which puts the bit depth at byte 24 and the colour type at byte 25. Reading both needs at
    // least 26 bytes.
    const std::string bytes = hosttest::ReadBytes(path);
    if (bytes.size() < 26) return {-1, -1};
    return {static_cast<unsigned char>(bytes[24]), static_cast<unsigned char>(bytes[25])};
}
// The count is a 16-bit little-endian number at byte 28, so the second byte is shifted up by
// eight. A file too short to hold it gives -1, which equals no expected depth.
int BmpBits(const std::string& path) {
    const std::string bytes = hosttest::ReadBytes(path);
    return bytes.size() < 30 ? -1 : static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
}

// A picture of 'channels' whose values cross every level, with a few pixels at 0 and 255.
hosttest::Picture Input(int width, int height, int channels) {
    hosttest::Picture p = hosttest::Pattern(width, height, channels);
    // Only the first and the last sample are replaced. In a grey picture of one pixel they are the
    // same sample, and the 255 written last is what remains.
    p.samples[0] = 0;
    p.samples.back() = 255;
    return p;
}

TEST(TwoLevel, ResultsKeepTheirPixelsInTheTwoLevelForm) {
    hosttest::Scratch scratch;
    const struct { int width, height; } sizes[] = {{1, 1}, {1, 9}, {7, 1}, {9, 5}, {13, 3}, {33, 17}, {300, 40}};
    const struct {
        const char* name;   // output file
        int channels;       // of the input
        const char* extra;  // option given, or ""
    } outputs[] = {
        {"grey.png", 1, ""},
        {"rgb.png", 3, ""},
        {"grey.tif", 1, ""},
        {"rgb.tif", 3, ""},
        {"pal.tif", 3, "--compact"},
        {"grey.bmp", 1, ""},
        {"rgb.bmp", 3, ""},
        {"lzw.tif", 1, "--compression=lzw"},
        {"none.tif", 1, "--compression=none"},
        {"deflate.tif", 1, "--compression=deflate"},
        {"packbits.tif", 1, "--compression=packbits"},
        {"g3.tif", 1, "--compression=g3"},
    };
    for (const auto& size : sizes)
        for (const auto& output : outputs) {
            SCOPED_TRACE(testing::Message()
                         << output.name << " " << output.extra << ", " << size.width << "x" << size.height);
            const std::string in = scratch.Path(output.channels == 1 ? "in.pgm" : "in.ppm");
            ASSERT_TRUE(hosttest::WritePnm(in, Input(size.width, size.height, output.channels)));
            const std::string two = scratch.Path(std::string("two-") + output.name);
            const std::string eight = scratch.Path(std::string("eight-") + output.name);
            // The lock flag is 0 and the four levels differ, so channels swapped on the way into
            // the palette would change the pixels. The 8-bit run below uses the same parameters
            // but neither the thread count nor the extra option.
            std::vector<std::string> args = {"apply", in, "-o", two, "--params", "0 40 55 70 35", "--threads", "4"};
            // An empty option must not be passed on, since it would reach the tool as an argument
            // of its own.
            if (*output.extra) args.push_back(output.extra);
            ToolRun run = Fxhost(args);
            ASSERT_EQ(run.code, 0) << run.err;
            run = Fxhost({"apply", in, "-o", eight, "--params", "0 40 55 70 35", "--depth", "8"});
            ASSERT_EQ(run.code, 0) << run.err;
            const std::string pixels = Pixels(eight);
            // This guards the comparison that follows: without it, two outputs that could not be
            // read would both give an empty text and match.
            ASSERT_FALSE(pixels.empty());
            EXPECT_EQ(Pixels(two), pixels) << "the tool reads back the 8-bit output's pixels";

            const std::string name = output.name;
            const bool grey = output.channels == 1;
            if (name.ends_with(".png")) {
                // Grey is colour type 0 at one bit. Eight colours need three bits, and the next
                // depth PNG has is 4, so the colour result is type 3, a palette, at four bits.
                EXPECT_EQ(PngForm(two), grey ? std::make_pair(1, 0) : std::make_pair(4, 3)) << "bit depth, colour type";
                EXPECT_EQ(PngForm(eight), std::make_pair(8, grey ? 0 : 2));
                hosttest::Picture a, b;
                ASSERT_TRUE(hosttest::ReadPng(two, &a));
                ASSERT_TRUE(hosttest::ReadPng(eight, &b));
                // The tool's own reader could share a mistake with its writer, so the samples are
                // compared once more through libpng.
                EXPECT_EQ(a.samples, b.samples) << "libpng reads the same pixels";
            } else if (name.ends_with(".bmp")) {
                EXPECT_EQ(BmpBits(two), grey ? 1 : 4);
                EXPECT_EQ(BmpBits(eight), grey ? 8 : 24);
            } else {
                hosttest::RawTiff page, before;
                ASSERT_TRUE(hosttest::ReadRawTiff(two, &page));
                ASSERT_TRUE(hosttest::ReadRawTiff(eight, &before));
                EXPECT_EQ(before.bits, 8);
                if (grey || name == "pal.tif") {
                    EXPECT_EQ(page.bits, grey ? 1 : 4);
                    EXPECT_EQ(page.photometric, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE);
                    // The named codings are tested first because those files are grey too. What is
                    // left is the default of each form: Group 4 for grey.tif and LZW for pal.tif.
                    const int compression = name == "lzw.tif"        ? COMPRESSION_LZW
                                            : name == "none.tif"     ? COMPRESSION_NONE
                                            : name == "deflate.tif"  ? COMPRESSION_ADOBE_DEFLATE
                                            : name == "packbits.tif" ? COMPRESSION_PACKBITS
                                            : name == "g3.tif"       ? COMPRESSION_CCITTFAX3
                                            : grey                   ? COMPRESSION_CCITTFAX4
                                                                     : COMPRESSION_LZW;
                    EXPECT_EQ(page.compression, compression);
                } else {
                    EXPECT_EQ(page.bits, 8) << "RGB stays RGB without --compact";
                    EXPECT_EQ(page.photometric, PHOTOMETRIC_RGB);
                }
                if (grey) {
                    // libtiff's own decoding, each bit against the 8-bit output.
                    const std::size_t stride = (static_cast<std::size_t>(size.width) + 7) / 8;
                    ASSERT_EQ(page.data.size(), stride * size.height);
                    for (int y = 0; y < size.height; ++y)
                        for (int x = 0; x < size.width; ++x) {
                            // The leftmost pixel is the highest bit. Pixel 10 is in byte 1 under
                            // the mask 0x80 >> 2, which is 0x20. A set bit means white because the
                            // photometric checked above is MINISBLACK.
                            const bool white = page.data[stride * y + x / 8] & (0x80 >> (x % 8));
                            ASSERT_EQ(white ? 255 : 0, before.data[static_cast<std::size_t>(y) * size.width + x])
                                << "pixel " << x << "," << y;
                        }
                }
            }
        }
}

// A TIFF of several pages of different kinds: each page in its own form,
// the same pixels on one thread as on several, in bands of one row or many.
TEST(TwoLevel, PagesOfSeveralKindsEachTakeTheirOwnForm) {
    hosttest::Scratch scratch;
    hosttest::RawTiff grey, rgb, alpha, cmyk, deep;
    const hosttest::Picture g = Input(45, 23, 1), c = Input(17, 9, 3), a = Input(11, 5, 2), k = Input(9, 7, 4);
    // Strips of 5 rows split the 23 rows into four full strips and one of 3, so the input's strips
    // do not divide the page evenly.
    grey.width = 45, grey.height = 23, grey.data = g.samples, grey.rowsPerStrip = 5;
    rgb.width = 17, rgb.height = 9, rgb.photometric = 2, rgb.samples = 3, rgb.data = c.samples;
    alpha.width = 11, alpha.height = 5, alpha.samples = 2, alpha.extraKind = 2, alpha.data = a.samples;
    cmyk.width = 9, cmyk.height = 7, cmyk.photometric = 5, cmyk.samples = 4, cmyk.data = k.samples;
    // Six pixels of 16 bits need 12 bytes.
    deep.width = 3, deep.height = 2, deep.bits = 16, deep.data.assign(12, 0x80);
    const std::string in = scratch.Path("pages.tif");
    // The grey page appears twice, the second time after pages of other kinds, so the writer has
    // to return to the one-bit form after having left it.
    ASSERT_TRUE(hosttest::WriteRawTiff(in, {grey, rgb, alpha, cmyk, grey, deep}));
    ToolRun run = Fxhost({"apply", in, "-o", scratch.Path("eight.tif"), "--depth", "8"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string pixels = Pixels(scratch.Path("eight.tif"));
    ASSERT_FALSE(pixels.empty());
    // Sixteen threads are more than several of these pages have rows. Each run overwrites two.tif,
    // so the file examined below is the one from the last run.
    for (const char* threads : {"1", "3", "16"}) {
        run = Fxhost({"apply", in, "-o", scratch.Path("two.tif"), "--threads", threads});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Pixels(scratch.Path("two.tif")), pixels) << threads << " threads";
    }
    TIFF* tiff = TIFFOpen(scratch.Path("two.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    // The grey pages in Group 4; the others keep the input's compression (none).
    const int bits[] = {1, 8, 8, 8, 1, 16};
    const int compressions[] = {COMPRESSION_CCITTFAX4, COMPRESSION_NONE,      COMPRESSION_NONE,
                                COMPRESSION_NONE,      COMPRESSION_CCITTFAX4, COMPRESSION_NONE};
    int page = 0;
    // TIFFOpen has already read the first directory, so the tags are fetched before moving on.
    do {
        // libtiff stores both tags through pointers to 16-bit values, so the variables must have
        // exactly this type.
        uint16_t b = 0, compression = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &b);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(b, bits[page]) << "page " << page + 1;
        EXPECT_EQ(compression, compressions[page]) << "page " << page + 1;
        ++page;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    // The loop ends at the last directory, so without this count a file with too few pages would
    // pass.
    EXPECT_EQ(page, 6);
}

// --region and --mask leave values between 0 and 255, a level of 101
// copies a channel: such results stay 8-bit, with the same pixels as --depth 8.
TEST(TwoLevel, ResultsThatAreNotTwoLevelStayEightBit) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.pgm"), mask = scratch.Path("mask.pgm");
    ASSERT_TRUE(hosttest::WritePnm(in, Input(21, 13, 1)));
    // The mask has the input's size, and its pattern holds values between 0 and 255, which blend
    // the result with the input and so give samples of neither level.
    ASSERT_TRUE(hosttest::WritePnm(mask, hosttest::Pattern(21, 13, 1)));
    const std::vector<std::string> cases[] = {
        {"--region", "5x5+2+2"}, {"--mask", mask}, {"--params", "1 101 50 50 50"}};
    for (const auto& option : cases)
        for (const char* out : {"out.png", "out.tif", "out.bmp"}) {
            SCOPED_TRACE(option[0] + " " + out);
            std::vector<std::string> args = {"apply", in, "-o", scratch.Path(out)};
            args.insert(args.end(), option.begin(), option.end());
            ToolRun run = Fxhost(args);
            ASSERT_EQ(run.code, 0) << run.err;
            const std::string two = Pixels(scratch.Path(out));
            // Index 3 is the output path in "apply, input, -o, output". The case's options were
            // added behind it, so the index still holds and the second run differs only in its
            // output and in --depth 8.
            args[3] = scratch.Path(std::string("eight-") + out);
            args.push_back("--depth");
            args.push_back("8");
            run = Fxhost(args);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(two, Pixels(args[3]));
            const std::string name = out;
            if (name == "out.png") {
                EXPECT_EQ(PngForm(scratch.Path(out)).first, 8);
            } else if (name == "out.bmp") {
                EXPECT_EQ(BmpBits(scratch.Path(out)), 8);
            } else {
                hosttest::RawTiff page;
                ASSERT_TRUE(hosttest::ReadRawTiff(scratch.Path(out), &page));
                EXPECT_EQ(page.bits, 8);
            }
        }
}

// A fax coding for a page it cannot hold is exit 3 with the reason, and
// --compression for another type a usage error; neither writes anything.
TEST(TwoLevel, FaxCodingsRefuseWhatTheyCannotHold) {
    hosttest::Scratch scratch;
    const std::string grey = scratch.Path("grey.pgm"), rgb = scratch.Path("rgb.ppm");
    ASSERT_TRUE(hosttest::WritePnm(grey, Input(9, 4, 1)));
    ASSERT_TRUE(hosttest::WritePnm(rgb, Input(9, 4, 3)));
    const struct {
        const char* output;
        // Each list starts with the input file, because the command below already holds the
        // subcommand and the output path.
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {"out.tif", {rgb, "--compression", "g4"}, 3, "it is RGB"},
        {"out.tif", {grey, "--compression", "g3", "--region", "2x2"}, 3, "--region leaves the rest of it as it was"},
        {"out.tif", {grey, "--compression", "g4", "--mask", grey}, 3, "--mask blends it with the input"},
        {"out.tif", {grey, "--compression", "g4", "--depth", "8"}, 3, "--depth 8 keeps 8-bit samples"},
        {"out.tif", {grey, "--compression", "g4", "--params", "1 101 1 1 1"}, 3, "level 101 copies its grey channel"},
        {"out.png", {grey, "--compression", "lzw"}, 1, "--compression does nothing for"},
        {"out.tif", {grey, "--compression", "jpeg"}, 1, "none, lzw, deflate, packbits, g3 or g4"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"apply", "-o", scratch.Path(c.output)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = Fxhost(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // Only the telling part of the message is looked for, so its surrounding words may change
        // without breaking the test.
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The cases share one scratch directory and mostly one output name, so a file left by one
        // refusal would also fail the cases after it. The first failure reported is the one to
        // look at.
        EXPECT_FALSE(std::filesystem::exists(scratch.Path(c.output))) << "nothing written";
    }
}

}  // namespace
