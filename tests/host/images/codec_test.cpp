// The codecs against files made and read by the format libraries directly.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "formats.h"
#include "image_file.h"
#include "jpeg_form.h"
#include "png_reader.h"
#include "host/decode_image.h"
#include "host/scratch.h"
#include "host/test_images.h"

namespace {

using hosttest::Picture;
using images::Fault;

using Decoded = hosttest::DecodedPage;

// What frame rows should hold for a picture in file order.
std::vector<uint8_t> FrameRows(const Picture& p, int colour, bool invert) {
    // Walks the picture pixel by pixel and keeps the first `colour` samples of each; the samples
    // after them are left to ExtraSamples. An RGBA pixel 10, 20, 30, 40 with colour 3 becomes 30,
    // 20, 10.
    std::vector<uint8_t> rows;
    for (int i = 0; i < p.width * p.height; ++i)
        for (int c = 0; c < colour; ++c) {
            int from = colour == 3 ? 2 - c : c;  // RGB rows are stored blue, green, red
            // The stride is `channels`, not `colour`, so extra samples are stepped over: the third
            // pixel of an RGBA picture starts at sample 8.
            uint8_t v = p.samples[static_cast<size_t>(i) * p.channels + from];
            rows.push_back(invert ? 255 - v : v);
        }
    return rows;
}

// The other half of FrameRows: a sample is extra when its place within the pixel is at or past
// `colour`. For RGBA with colour 3 that keeps samples 3, 7, 11 and so on, in file order. The
// result is empty when channels equals colour.
std::vector<uint8_t> ExtraSamples(const Picture& p, int colour) {
    std::vector<uint8_t> extras;
    for (size_t i = 0; i < p.samples.size(); ++i)
        if (static_cast<int>(i % p.channels) >= colour) extras.push_back(p.samples[i]);
    return extras;
}

// Picks the library writer that Make calls. The two JPEG makers differ in the flag given to
// WriteJpeg, which changes the expected rows for four-channel pictures alone.
enum class Maker { Png, PngInterlaced, TiffStrips, TiffTiles, JpegAdobe, JpegPlain, Pnm };

// `channels` is what a pixel of the file holds and `colour` how many of those go into the frame
// row; the difference is the expected count of extra samples. `dataType` is the expected number in
// the description: 0 for grey, 3 for RGB, 4 for CMYK. `compression` is used by the TIFF makers and
// stays 0 elsewhere.
struct ReadCase {
    const char* name;
    Maker maker;
    int channels, colour, dataType, compression;
};

// Comparing channels with colour tells WriteTiff whether the last channel is an extra sample. The
// picture alone cannot say so: RGBA (4 channels, 3 colours) and CMYK (4 and 4) both have four
// channels.
bool Make(const ReadCase& c, const std::string& path, const Picture& p) {
    switch (c.maker) {
    case Maker::Png: return hosttest::WritePng(path, p);
    case Maker::PngInterlaced: return hosttest::WriteInterlacedPng(path, p);
    case Maker::TiffStrips: return hosttest::WriteTiff(path, p, c.compression, false, c.channels > c.colour);
    case Maker::TiffTiles: return hosttest::WriteTiff(path, p, c.compression, true, c.channels > c.colour);
    case Maker::JpegAdobe: return hosttest::WriteJpeg(path, p, true);
    case Maker::JpegPlain: return hosttest::WriteJpeg(path, p, false);
    case Maker::Pnm: return hosttest::WritePnm(path, p);
    }
    // Each enumerator returns above, so this is reached by a value outside the enumeration alone,
    // and then the caller's ASSERT_TRUE fails.
    return false;
}

TEST(Codecs, ReadEveryFormatAndDataTypeIntoFrameRows) {
    const ReadCase cases[] = {
        {"grey.png", Maker::Png, 1, 1, 0, 0},
        {"grey-alpha.png", Maker::Png, 2, 1, 0, 0},
        {"rgb.png", Maker::Png, 3, 3, 3, 0},
        {"rgba.png", Maker::Png, 4, 3, 3, 0},
        {"rgb-interlaced.png", Maker::PngInterlaced, 3, 3, 3, 0},
        {"grey.tif", Maker::TiffStrips, 1, 1, 0, COMPRESSION_NONE},
        {"rgb-lzw-tiles.tif", Maker::TiffTiles, 3, 3, 3, COMPRESSION_LZW},
        {"rgba-deflate.tif", Maker::TiffStrips, 4, 3, 3, COMPRESSION_ADOBE_DEFLATE},
        {"cmyk-packbits.tif", Maker::TiffStrips, 4, 4, 4, COMPRESSION_PACKBITS},
        {"cmyk-deflate-tiles.tif", Maker::TiffTiles, 4, 4, 4, COMPRESSION_ADOBE_DEFLATE},
        {"grey.jpg", Maker::JpegAdobe, 1, 1, 0, 0},
        {"rgb.jpg", Maker::JpegAdobe, 3, 3, 3, 0},
        {"cmyk-adobe.jpg", Maker::JpegAdobe, 4, 4, 4, 0},
        {"cmyk-plain.jpg", Maker::JpegPlain, 4, 4, 4, 0},
        {"grey.pgm", Maker::Pnm, 1, 1, 0, 0},
        {"rgb.ppm", Maker::Pnm, 3, 3, 3, 0},
    };
    hosttest::Scratch scratch;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path(c.name);
        Picture p = hosttest::Pattern(37, 21, c.channels);  // odd sizes: partial tiles and strips
        ASSERT_TRUE(Make(c, path, p));
        // JPEG is lossy, so the pattern cannot be expected back exactly. For these cases `p` is
        // overwritten with the library's own decoding, and the checks below then compare two
        // decodings of the same file.
        bool jpeg = c.maker == Maker::JpegAdobe || c.maker == Maker::JpegPlain;
        if (jpeg) {
            ASSERT_TRUE(hosttest::ReadJpeg(path, &p));
        }  // compare with what the library decodes
        Decoded got;
        images::Problem problem;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got, &problem)) << problem.text;
        EXPECT_EQ(got.desc.width, 37);
        EXPECT_EQ(got.desc.height, 21);
        EXPECT_EQ(got.desc.dataType, c.dataType);
        EXPECT_EQ(got.desc.extraSamples, c.channels - c.colour);
        // The Adobe flag matters for four colours alone: grey.jpg and rgb.jpg are made with it too
        // and must not come out inverted.
        bool inverted = c.maker == Maker::JpegAdobe && c.colour == 4;
        const images::JpegForm* jpegForm = images::FormOf<images::JpegForm>(got.desc);
        // FormOf may give null, as for a file that is not a JPEG, and null has to count as not
        // inverted; hence the test for null before the member is read.
        EXPECT_EQ(jpegForm != nullptr && jpegForm->cmykInverted, inverted);
        // `p` holds the samples as stored, so for an inverted file a stored 200 is expected as 55
        // in the row.
        EXPECT_EQ(got.rows, FrameRows(p, c.colour, inverted));
        EXPECT_EQ(got.extras, ExtraSamples(p, c.colour));
    }
}

// Writes frame rows through CreateImage and reads the file back with the library.
TEST(Codecs, WriteEveryFormatFromFrameRows) {
    // `type` is used twice: FindFormat takes it to choose the codec under test, and further down
    // it selects the library reader that checks the result. A new type needs a branch there, or it
    // falls through to ReadPnm.
    struct WriteCase {
        const char* name;
        const char* type;
        int channels, colour;
    } cases[] = {
        {"grey.png", "png", 1, 1},       {"rgba.png", "png", 4, 3},  {"grey.tif", "tiff", 1, 1},
        {"rgb-alpha.tif", "tiff", 4, 3}, {"cmyk.tif", "tiff", 4, 4}, {"grey.pgm", "pnm", 1, 1},
        {"rgb.ppm", "pnm", 3, 3},
    };
    hosttest::Scratch scratch;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = hosttest::Pattern(19, 17, c.channels);
        images::ImageDesc desc;
        desc.width = p.width;
        desc.height = p.height;
        // For RGB and CMYK the number of colours is also the value of the type, so the cast works
        // for 3 and 4. Grey has one colour but a different value, so it needs its own constant.
        desc.dataType = c.colour == 1 ? FRM_DATATYPE_GREY : static_cast<FRMDATATYPE>(c.colour);
        desc.extraSamples = c.channels - c.colour;
        images::ExtraRows extras;
        images::Problem problem;
        const std::string path = scratch.Path(c.name);
        auto writer = images::CreateImage(path, images::FindFormat(c.type), desc, &extras, &problem);
        ASSERT_TRUE(writer) << problem.text;
        std::vector<uint8_t> rows = FrameRows(p, c.colour, false), extra = ExtraSamples(p, c.colour);
        // Both divisions are exact, since the vectors hold whole rows. For 19 x 17 RGBA the row is
        // 969 / 17 = 57 bytes and the extras 323 / 17 = 19 bytes.
        const size_t rowBytes = rows.size() / p.height, extraBytes = extra.size() / p.height;
        for (int y = 0; y < p.height; ++y) {
            // The extras of a row must be in the queue before WriteRow, which has no other way to
            // get them. Without extra samples the vector is empty, and indexing it would be
            // undefined, so the push is skipped.
            if (extraBytes > 0) extras.Push(&extra[y * extraBytes], extraBytes);
            ASSERT_TRUE(writer->WriteRow(&rows[y * rowBytes]));
        }
        // The file is complete once Finish succeeds, so the library may not read it back earlier.
        ASSERT_TRUE(writer->Finish()) << writer->Error().text;
        Picture back;
        const std::string type = c.type;
        bool read = type == "png"    ? hosttest::ReadPng(path, &back)
                    : type == "tiff" ? hosttest::ReadTiff(path, &back)
                                     : hosttest::ReadPnm(path, &back);
        ASSERT_TRUE(read);
        EXPECT_EQ(back.channels, c.channels);
        // Compared in file order: FrameRows turned RGB round to blue, green, red, so equality here
        // shows that the writer turned it back and put the extras in their places.
        EXPECT_EQ(back.samples, p.samples);
    }
}

// CMYK JPEG output keeps the input's convention: Adobe-inverted stays
// inverted with the marker, plain stays plain.
TEST(Codecs, CmykJpegKeepsItsConvention) {
    hosttest::Scratch scratch;
    for (bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "adobe" : "plain");
        Picture p{16, 16, 4, {}};
        // 256 is 16 x 16 pixels, and the four values are one pixel's samples as stored in the
        // file.
        for (int i = 0; i < 256; ++i)
            p.samples.insert(p.samples.end(), {200, 40, 0, 255});  // flat: JPEG keeps it exactly
        const std::string in = scratch.Path("in.jpg"), out = scratch.Path("out.jpg");
        ASSERT_TRUE(hosttest::WriteJpeg(in, p, adobe));
        images::Problem problem;
        auto reader = images::OpenImage(in, &problem);
        ASSERT_TRUE(reader) << problem.text;
        // One row is enough, because the picture is flat: the row read here is written sixteen
        // times below to make the output.
        std::vector<uint8_t> row(16 * 4);
        ASSERT_TRUE(reader->ReadRow(row.data()));
        const uint8_t ink = adobe ? 55 : 200;  // the frame always holds ink
        EXPECT_NEAR(row[0], ink, 1);
        // Apart from the row itself, the description is all that passes from reader to writer, so
        // the convention has to travel in it. The row holds ink either way and cannot show which
        // convention the input had.
        auto writer = images::CreateImage(out, images::FindFormat("jpeg"), reader->Desc(), nullptr, &problem);
        ASSERT_TRUE(writer) << problem.text;
        for (int y = 0; y < 16; ++y) ASSERT_TRUE(writer->WriteRow(row.data()));
        ASSERT_TRUE(writer->Finish());
        Picture back;
        // Starts as the opposite of the expected value, so that a ReadJpeg which left it untouched
        // would fail the check below.
        bool marker = !adobe;
        ASSERT_TRUE(hosttest::ReadJpeg(out, &back, &marker));
        EXPECT_EQ(marker, adobe);
        // The stored value is 200 in both rounds. With the marker, 200 is read as ink 55 and
        // stored again as 255 - 55 = 200; without it, 200 passes straight through. The tolerance
        // is 2 here against 1 above because the sample has been through JPEG twice.
        EXPECT_NEAR(back.samples[0], 200, 2);
        EXPECT_NEAR(back.samples[3], 255, 2);
    }
}

TEST(Codecs, PngPaletteAndBilevelAreExpandedExactly) {
    hosttest::Scratch scratch;
    const std::string palette = scratch.Path("palette.png"), bilevel = scratch.Path("bilevel.png");
    // Two palette entries, (10, 20, 30) and (250, 128, 0), with the indices 0, 1, 1. Each index
    // must come out as its whole entry in blue, green, red order, so index 1 gives 0, 128, 250.
    ASSERT_TRUE(hosttest::WritePalettePng(palette, 3, 1, {10, 20, 30, 250, 128, 0}, {0, 1, 1}));
    // Nine pixels at one bit each run one bit into a second packed byte, so the expansion must
    // stop inside that byte. A 1 becomes 255 and a 0 stays 0.
    ASSERT_TRUE(hosttest::WriteBilevelPng(bilevel, 9, 1, {1, 0, 0, 1, 1, 0, 1, 0, 1}));
    Decoded got;
    images::Problem problem;
    ASSERT_TRUE(hosttest::DecodeImage(palette, &got, &problem)) << problem.text;
    EXPECT_EQ(got.desc.dataType, 3);
    EXPECT_EQ(got.rows, (std::vector<uint8_t>{30, 20, 10, 0, 128, 250, 0, 128, 250}));
    Decoded bits;
    ASSERT_TRUE(hosttest::DecodeImage(bilevel, &bits, &problem)) << problem.text;
    EXPECT_EQ(bits.desc.dataType, 0);
    EXPECT_EQ(bits.rows, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 255, 0, 255}));
}

// 16-bit PNG: the row holds each sample's nearest 8-bit value, alpha is kept
// whole, and the result is written at 16 bits (or 8 when asked).
// An interlaced PNG is decoded once for each window of rows its budget of
// even rows allows; every window gives the rows one decoding gives, for
// sizes where some of the seven passes are empty and windows cut anywhere.
TEST(Codecs, InterlacedPngReadInWindowsOfRows) {
    hosttest::Scratch scratch;
    struct Size {
        int width, height;
    };
    // In PNG's interlacing passes 2, 4 and 6 begin at columns 4, 2 and 1, so an image one pixel
    // wide has nothing in them. Passes 3, 5 and 7 begin at rows 4, 2 and 1, so an image one pixel
    // high has nothing in those. At 1 x 1 pass 1 alone holds a pixel.
    for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{5, 5}, Size{17, 13}, Size{33, 40}})
        for (int channels : {1, 3}) {
            const Picture p = hosttest::Pattern(size.width, size.height, channels);
            const std::string path = scratch.Path("interlaced.png");
            ASSERT_TRUE(hosttest::WriteInterlacedPng(path, p));
            const std::vector<uint8_t> expected = FrameRows(p, channels, false);
            // The pictures have one or three channels and no extras, so this is both the frame row
            // and the unit of the window budget. With three rows a window, 13 rows are cut into
            // four windows of three and a last one of a single row.
            const size_t rowBytes = static_cast<size_t>(size.width) * channels;
            // Whole, then even rows of one, two and three rows a window.
            for (size_t window : {images::kPngInterlacedWindow, rowBytes, 2 * rowBytes, 3 * rowBytes}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " channels " +
                             std::to_string(channels) + " window " + std::to_string(window));
                images::Problem problem;
                // The test keeps no copy of the FILE pointer, so closing it is left to the callee.
                std::unique_ptr<images::ImageReader> reader =
                    images::OpenPngWindowed(std::fopen(path.c_str(), "rb"), &problem, window);
                ASSERT_TRUE(reader) << problem.text;
                std::vector<uint8_t> rows(rowBytes * size.height);
                for (int y = 0; y < size.height; ++y) ASSERT_TRUE(reader->ReadRow(rows.data() + rowBytes * y)) << y;
                // A read past the last row must fail. It is aimed at the first row of the buffer
                // and comes before the comparison, so that stray bytes written by it would show up
                // there.
                EXPECT_FALSE(reader->ReadRow(rows.data()));
                EXPECT_EQ(rows, expected);
            }
        }
}

TEST(Codecs, SixteenBitPngIsReadAtItsNearestAndWrittenBackDeep) {
    hosttest::Scratch scratch;
    // Values on either side of the rounding steps, which lie halfway between multiples of 257. 128
    // / 257 is 0.498 and gives 0, while 129 / 257 is 0.502 and gives 1; likewise 385 gives 1 and
    // 386 gives 2, and 32767 gives 127 and 32768 gives 128.
    const uint16_t edges[] = {0, 127, 128, 129, 385, 386, 32767, 32768, 65407, 65408, 65534, 65535};
    for (int channels : {1, 2, 3, 4}) {
        SCOPED_TRACE(channels);
        hosttest::DeepPicture in{29, 3, channels, 65535, "", "", {}};
        // After the twelve edge values the samples come from a formula cut to 16 bits by the cast:
        // i = 16 gives 65597, which wraps to 61.
        for (int i = 0; i < in.width * in.height * channels; ++i)
            in.samples.push_back(i < 12 ? edges[i] : static_cast<uint16_t>(i * 4099 + 13));
        const std::string path = scratch.Path("deep.png");
        ASSERT_TRUE(hosttest::WritePng16(path, in));
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        const images::ImageDesc desc = reader->Desc();
        EXPECT_EQ(desc.bitsPerSample, 16);
        const int colour = channels >= 3 ? 3 : 1;
        images::ExtraRows extras;
        // The reader is given the queue before its first row is read, and the loop below then pops
        // the alpha that belongs to the row just read. The same queue feeds the 16-bit writer.
        reader->CarryExtras(&extras);
        auto deep = images::CreateImage(scratch.Path("out16.png"), images::FindFormat("png"), desc, &extras, &problem);
        // The 8-bit writer needs a queue of its own, because a row taken out by one writer is gone
        // for the other.
        images::ExtraRows extras8;
        auto shallow = images::CreateImage(scratch.Path("out8.png"), images::FindFormat("png"),
                                           images::AtMost8Bits(desc), &extras8, &problem);
        ASSERT_TRUE(deep && shallow) << problem.text;
        std::vector<uint8_t> row(static_cast<size_t>(in.width) * colour), rows;
        // The payload is two bytes for each extra sample, 29 x 2 x 1 = 58 bytes with alpha; the
        // added byte keeps the vector from being empty when there are no extras. That is why
        // size() - 1 is the length used below.
        std::vector<uint8_t> queued(static_cast<size_t>(in.width) * 2 * (channels - colour) + 1);
        for (int y = 0; y < in.height; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
            rows.insert(rows.end(), row.begin(), row.end());
            if (channels > colour) {
                // Both writers take the same alpha row.
                ASSERT_TRUE(extras.Pop(queued.data(), queued.size() - 1));
                // Popping took the row out of the queue that `deep` draws from, so it is put back
                // before WriteRow. The queue is empty at that point, so the row keeps its place.
                extras.Push(queued.data(), queued.size() - 1);
                // This queue serves a writer made for 8 bits, but the bytes pushed are 16-bit
                // samples, so the depth has to be set before the push.
                extras8.SetBits(16);
                extras8.Push(queued.data(), queued.size() - 1);
            }
            ASSERT_TRUE(deep->WriteRow(row.data()) && shallow->WriteRow(row.data()));
        }
        ASSERT_TRUE(deep->Finish() && shallow->Finish());

        std::vector<uint8_t> expectRows;
        std::vector<uint16_t> expect16, expect8;
        // 65535 / 255 is 257, so dividing by 257 maps the 16-bit range onto 0 to 255. As 257 is
        // odd, a whole number never lands exactly on a half and the direction of ties does not
        // matter.
        auto nearest = [](uint16_t v) { return static_cast<uint8_t>(std::lround(v / 257.0)); };
        for (size_t i = 0; i < in.samples.size(); i += channels) {
            for (int c = 0; c < colour; ++c) expectRows.push_back(nearest(in.samples[i + (colour == 3 ? 2 - c : c)]));
            for (int c = 0; c < channels; ++c) {
                const uint16_t v = in.samples[i + c];
                // Colour passed through an 8-bit frame row, so the deep file holds the rounded
                // value widened again: 129 becomes 1 and then 257. Alpha went through the queue
                // instead and keeps its 16 bits.
                expect16.push_back(c < colour ? nearest(v) * 257 : v);
                // The 8-bit file has colour and alpha both rounded in the same way.
                expect8.push_back(nearest(v));
            }
        }
        EXPECT_EQ(rows, expectRows);
        hosttest::DeepPicture out16, out8;
        ASSERT_TRUE(hosttest::ReadPngDeep(scratch.Path("out16.png"), &out16));
        ASSERT_TRUE(hosttest::ReadPngDeep(scratch.Path("out8.png"), &out8));
        EXPECT_EQ(out16.maxval, 65535);
        EXPECT_EQ(out16.samples, expect16);
        EXPECT_EQ(out8.maxval, 255);
        EXPECT_EQ(out8.samples, expect8);
    }
}

// Rows of extra samples keep the depth they were queued at, so that pages of
// different depths can pass through one queue.
TEST(Codecs, QueuedExtraRowsKeepTheirOwnDepth) {
    hosttest::Scratch scratch;
    images::ImageDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.dataType = FRM_DATATYPE_GREY;
    desc.extraSamples = 1;
    images::ExtraRows extras;
    images::Problem problem;
    const std::string path = scratch.Path("mixed.png");
    auto writer = images::CreateImage(path, images::FindFormat("png"), desc, &extras, &problem);
    ASSERT_TRUE(writer) << problem.text;
    // The 16-bit samples are queued as the bytes they occupy in memory, thus in the machine's own
    // byte order.
    const uint16_t deep[2] = {0x1234, 0xFFFF};
    const uint8_t shallow[2] = {7, 9}, row[2] = {0, 255};
    // The first row queued is two samples in 4 bytes, the second two samples in 2 bytes. The depth
    // goes along with each push, and the two WriteRow calls below take the rows in this order.
    extras.Push(reinterpret_cast<const unsigned char*>(deep), sizeof deep, 16);
    extras.Push(shallow, sizeof shallow, 8);
    ASSERT_TRUE(writer->WriteRow(row) && writer->WriteRow(row) && writer->Finish());
    Picture back;
    ASSERT_TRUE(hosttest::ReadPng(path, &back));
    // Grey and alpha alternate. The first row pairs 0 and 255 with the deep samples brought down
    // to 8 bits; the second pairs the same greys with 7 and 9, which must not be scaled.
    EXPECT_EQ(back.samples, (std::vector<uint8_t>{0, images::To8Bit(0x1234), 255, 255, 0, 7, 255, 9}));
}

// A PNG chunk: length, name, data and the CRC of name and data.
std::string PngChunk(const char* name, const std::string& data) {
    // PNG stores its lengths and CRCs with the highest byte first, whatever the machine's order.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Takes exactly four bytes of `name`, so a shorter name would be read past its end.
    const std::string body = std::string(name, 4) + data;
    uint32_t crc = 0xffffffffu;
    // The loop variable is unsigned because a negative char would be sign-extended and flip the
    // upper bits of the CRC as well.
    for (unsigned char c : body) {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied exactly when a one is shifted out, with no branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The length counts the data alone, without the name or the CRC: the 8-byte acTL body below
    // gives 00 00 00 08.
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc ^ 0xffffffffu);
}

// An animated PNG says how many frames it has (acTL): its pages are its
// image and the frames after it, whether or not the image is the first
// frame (an fcTL before the image data). The image reads; the frames
// after it are refused as a page, never dropped.
TEST(Codecs, AnAnimatedPngCountsItsFramesAndRefusesThoseAfterItsImage) {
    hosttest::Scratch scratch;
    const Picture rgb = hosttest::Pattern(16, 16, 3);
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("still.png"), rgb));
    const std::string still = hosttest::ReadBytes(scratch.Path("still.png"));
    // The first four bytes are the number of frames, 3, and the last four the number of plays, 0.
    // The length of 8 must be given, because the string would otherwise end at its first zero
    // byte.
    const std::string actl = PngChunk("acTL", std::string("\0\0\0\3\0\0\0\0", 8));
    // 26 bytes is the fixed size of an fcTL body. What counts for the expected pages is that the
    // chunk stands before the image data.
    const std::string fctl = PngChunk("fcTL", std::string(26, '\0'));
    // IHDR takes 4 bytes of length, 4 of name, 13 of data and 4 of CRC, which makes 25.
    const size_t afterHeader = 8 + 25;  // the signature and IHDR
    // `pages` follows from the three frames announced by acTL. With an fcTL before the image data
    // the image is one of the three; without it the image stands apart and makes 1 + 3 = 4.
    const struct {
        const char* name;
        std::string chunks;
        int pages;
    } cases[] = {{"image is frame 1", actl + fctl, 3}, {"image before the frames", actl, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("animated.png");
        // The chunks are spliced in directly after IHDR, because acTL has to come before the image
        // data and IHDR has to stay first.
        hosttest::WriteBytes(path, still.substr(0, afterHeader) + c.chunks + still.substr(afterHeader));
        Decoded got;
        images::Problem problem;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got, &problem)) << problem.text;
        EXPECT_EQ(got.rows, FrameRows(rgb, 3, false));
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        EXPECT_EQ(reader->Pages(), c.pages);
        EXPECT_FALSE(reader->NextPage());
        EXPECT_EQ(reader->Error().fault, Fault::Unsupported);
        // rfind with position 0 can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(reader->Error().text.rfind("page 2: ", 0), 0u) << reader->Error().text;
    }
    images::Problem problem;
    auto plain = images::OpenImage(scratch.Path("still.png"), &problem);
    ASSERT_TRUE(plain) << problem.text;
    EXPECT_EQ(plain->Pages(), 1);
    EXPECT_FALSE(plain->NextPage());
    // NextPage returns false both at the end and on a refusal; the error is what tells them apart,
    // so it must stay unset here.
    EXPECT_FALSE(plain->Error()) << "a still image simply has no next page";
}

// Every refusal is a clear reason and the right kind of fault, never a crash.
TEST(Codecs, RefuseBadAndUnsupportedFiles) {
    // All the bad files are made first, under names that the table below repeats. A file and its
    // row in `cases` must be changed together.
    hosttest::Scratch scratch;
    Picture grey = hosttest::Pattern(64, 64, 1), rgb = hosttest::Pattern(64, 64, 3);
    hosttest::RawTiff wide{8, 8, PHOTOMETRIC_MINISBLACK, 32, 1};
    wide.data.assign(8 * 8 * 4, 0);
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("deep.tif"), {wide}));
    // Sample formats other than unsigned integers, on the first page or a later one.
    for (int format : {SAMPLEFORMAT_INT, SAMPLEFORMAT_IEEEFP, SAMPLEFORMAT_COMPLEXINT}) {
        hosttest::RawTiff page{8, 8, PHOTOMETRIC_MINISBLACK, 16, 1};
        page.sampleFormat = format;
        page.data.assign(8 * 8 * 2, 0x80);
        // Differs from `page` in its sample format alone, so in the two-page files nothing but
        // that format can cause the refusal of page 2.
        hosttest::RawTiff plain = page;
        plain.sampleFormat = SAMPLEFORMAT_UINT;
        ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("format" + std::to_string(format) + ".tif"), {page}));
        ASSERT_TRUE(
            hosttest::WriteRawTiff(scratch.Path("second-format" + std::to_string(format) + ".tif"), {plain, page}));
    }
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("whole.png"), rgb));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("whole.tif"), rgb, COMPRESSION_LZW, false));
    ASSERT_TRUE(hosttest::WriteJpeg(scratch.Path("whole.jpg"), rgb));
    ASSERT_TRUE(hosttest::WriteJpeg(scratch.Path("whole-progressive.jpg"), rgb, true, 90, false, true));
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("whole.ppm"), rgb));
    for (const char* name : {"whole.png", "whole.tif", "whole.jpg", "whole-progressive.jpg", "whole.ppm"}) {
        std::string bytes = hosttest::ReadBytes(scratch.Path(name));
        hosttest::WriteBytes(scratch.Path(std::string("cut-") + name), bytes.substr(0, bytes.size() * 2 / 3));
    }
    // JPEG files whose frame header claims more pixels than their scans
    // hold: the library would make the rest up. And a progressive one whose
    // claim alone would have the library hold 10 GB of coefficients.
    for (const char* name : {"whole.jpg", "whole-progressive.jpg"})
        for (int side : {3000, 60000}) {
            std::string bytes = hosttest::ReadBytes(scratch.Path(name));
            // Finds the frame header by its marker: FF C0 for a baseline file, FF C2 for a
            // progressive one.
            const size_t frame = bytes.find(name == std::string("whole.jpg") ? "\xff\xc0" : "\xff\xc2");
            ASSERT_NE(frame, std::string::npos);
            // From the marker, 2 bytes of marker, 2 of length and 1 of precision lead to the
            // height at offset 5 and the width at offset 7, both with the high byte first. 3000 is
            // written as 0B B8 and 60000 as EA 60.
            for (int at : {5, 7}) {
                bytes[frame + at] = static_cast<char>(side >> 8);
                bytes[frame + at + 1] = static_cast<char>(side & 255);
            }
            hosttest::WriteBytes(scratch.Path(std::to_string(side) + "-" + name), bytes);
        }
    hosttest::WriteBytes(scratch.Path("text.tif"), "this is not an image\n");
    hosttest::WriteBytes(scratch.Path("empty.png"), "");
    // Ends before the maximum value, so the header itself is incomplete.
    hosttest::WriteBytes(scratch.Path("header.pgm"), "P5\n64 64\n");
    // The width still fits a 32-bit int, so the number parses. The expected refusal is for the
    // width, not for the single data byte that follows.
    hosttest::WriteBytes(scratch.Path("wide.pgm"), "P5\n2000000000 1\n255\n\x07");

    // `reason` is a fragment looked for anywhere in the message. Unreadable stands for files that
    // are missing or damaged, Unsupported for well-formed ones beyond what the codec handles. That
    // is why the two progressive files with false sizes differ: at 3000 the scans are found short,
    // at 60000 the memory needed is refused.
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"missing.png", Fault::Unreadable, "No such file"},
        {"deep.tif", Fault::Unsupported, "32-bit"},
        {"cut-whole.png", Fault::Unreadable, ""},
        {"cut-whole.tif", Fault::Unreadable, ""},
        {"cut-whole.jpg", Fault::Unreadable, "truncated"},
        {"cut-whole.ppm", Fault::Unreadable, "truncated"},
        {"cut-whole-progressive.jpg", Fault::Unreadable, "truncated"},
        {"3000-whole.jpg", Fault::Unreadable, "corrupt"},
        {"3000-whole-progressive.jpg", Fault::Unreadable, "corrupt"},
        {"60000-whole.jpg", Fault::Unreadable, "corrupt"},
        {"60000-whole-progressive.jpg", Fault::Unsupported, "needs 10299 MB to decode"},
        {"text.tif", Fault::Unreadable, "not a TIFF file"},
        {"empty.png", Fault::Unreadable, "empty"},
        {"header.pgm", Fault::Unreadable, "malformed"},
        {"wide.pgm", Fault::Unsupported, "wider than"},
        {"format2.tif", Fault::Unsupported, "signed 16-bit samples are not handled"},
        {"format3.tif", Fault::Unsupported, "floating-point 16-bit samples"},
        {"format5.tif", Fault::Unsupported, "complex integer 16-bit samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded got;
        images::Problem problem;
        EXPECT_FALSE(hosttest::DecodeImage(scratch.Path(c.name), &got, &problem));
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
        EXPECT_EQ(problem.text.find('\n'), std::string::npos) << "one line";
    }

    // Every page's sample format is checked as that page begins.
    for (int format : {SAMPLEFORMAT_INT, SAMPLEFORMAT_IEEEFP}) {
        // Opening succeeds because the first page is unsigned; the refusal may come no earlier
        // than NextPage and must name page 2.
        images::Problem problem;
        auto reader = images::OpenImage(scratch.Path("second-format" + std::to_string(format) + ".tif"), &problem);
        ASSERT_TRUE(reader) << problem.text;
        EXPECT_EQ(reader->Pages(), 2);
        EXPECT_FALSE(reader->NextPage());
        EXPECT_EQ(reader->Error().fault, Fault::Unsupported);
        EXPECT_EQ(reader->Error().text.rfind("page 2: TIFF images with ", 0), 0u) << reader->Error().text;
    }

    // Output types that cannot hold the image: refused, nothing dropped.
    struct Holds {
        const char* type;
        FRMDATATYPE dataType;
        int extraSamples;
        const char* reason;
    } holds[] = {
        {"png", FRM_DATATYPE_CMYK, 0, "CMYK"},
        {"pnm", FRM_DATATYPE_CMYK, 0, "CMYK"},
        {"jpeg", FRM_DATATYPE_RGB, 1, "alpha"},
        {"pnm", FRM_DATATYPE_GREY, 2, "extra samples"},
        {"png", FRM_DATATYPE_RGB, 2, "not 2 extra samples; write TIFF"},
        {"webp", FRM_DATATYPE_RGB, 3, "not 3 extra samples; write TIFF"},
        {"bmp", FRM_DATATYPE_GREY, 1, "beside RGB only; write PNG, TIFF, PNM or WebP"},
    };
    for (const Holds& h : holds) {
        SCOPED_TRACE(h.reason);
        images::ImageDesc desc;
        desc.width = desc.height = 4;
        desc.dataType = h.dataType;
        desc.extraSamples = h.extraSamples;
        images::Problem problem;
        // The reason becomes part of the file name, so it must not hold a slash: the path would
        // then lead into a folder that does not exist, and the check for a missing file below
        // would prove nothing.
        const std::string path = scratch.Path(std::string("refused-") + h.reason);
        EXPECT_FALSE(images::CreateImage(path, images::FindFormat(h.type), desc, nullptr, &problem));
        EXPECT_EQ(problem.fault, Fault::Unsupported);
        EXPECT_NE(problem.text.find(h.reason), std::string::npos) << problem.text;
        // Holds answers the same question from the description alone, so it must agree with the
        // refusal by CreateImage.
        EXPECT_FALSE(images::FindFormat(h.type).Holds(desc));
        EXPECT_FALSE(std::filesystem::exists(path)) << "refused before the file is made";
    }
}

// The format table: every name in a row leads back to it in any case, and
// each codec's own output is recognised as its format alone.
TEST(Codecs, FormatTableLeadsBackToEachType) {
    hosttest::Scratch scratch;
    for (const char* type : {"png", "tiff", "jpeg", "pnm", "bmp", "webp"}) {
        // Kept as a reference because the checks below compare addresses: a lookup must lead to
        // this very row of the table, not to an equal copy.
        const images::Format& format = images::FindFormat(type);
        SCOPED_TRACE(format.name);
        for (const char* name : format.names) {
            std::string upper = name;
            // toupper is undefined for negative values other than EOF, hence the cast to unsigned
            // char.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(images::FormatForName(upper), &format) << upper;
            // The folder has a dot as well, so the type must come from the last dot of the file
            // name.
            EXPECT_EQ(images::FormatForPath("some.dir/photo." + upper), &format) << upper;
        }
        images::ImageDesc desc;
        desc.width = desc.height = 2;
        const std::string path = scratch.Path(std::string("signature.") + format.Extension());
        images::Problem problem;
        std::unique_ptr<images::ImageWriter> writer = images::CreateImage(path, format, desc, nullptr, &problem);
        ASSERT_TRUE(writer) << problem.text;
        const unsigned char row[2] = {0, 255};
        ASSERT_TRUE(writer->WriteRow(row) && writer->WriteRow(row) && writer->Finish());
        // Destroys the writer before the file is read, so nothing it still holds can be missing
        // from the bytes.
        writer.reset();
        // Twelve bytes are enough for the longest signature here, WebP's, whose name stands in
        // bytes 8 to 11. The real length is passed along in case a file is shorter.
        const std::string head = hosttest::ReadBytes(path).substr(0, 12);
        const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
        // The right side is true for one row alone, so a signature that also accepts another
        // format's output fails here.
        for (const images::Format& other : images::Formats())
            EXPECT_EQ(other.signature(bytes, head.size()), &other == &format) << other.name;
    }
    EXPECT_EQ(images::FormatForName("xyz"), nullptr);
    EXPECT_EQ(images::FormatForPath("folder.png/name"), nullptr);
    EXPECT_EQ(images::FormatList(false), "PNG, TIFF, JPEG, PNM, BMP, WebP or GIF");
    EXPECT_EQ(images::FindFormat("gif").Writable(), false) << "GIF is read only";
}

// Damaged files end in a result or a clear refusal: never a crash, never an
// error without a reason (the sanitizer builds watch every byte read).
TEST(Codecs, DamagedFilesFailCleanly) {
    hosttest::Scratch scratch;
    Picture rgb = hosttest::Pattern(24, 20, 3), cmyk = hosttest::Pattern(24, 20, 4);
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("a.png"), rgb));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("a.tif"), cmyk, COMPRESSION_LZW, true));
    ASSERT_TRUE(hosttest::WriteJpeg(scratch.Path("a.jpg"), rgb));
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("a.ppm"), rgb));
    // A changed byte may still leave a file that decodes, so single variants are not required to
    // fail. The total is checked at the end, so that the checks on refusals cannot all have been
    // passed over.
    int refused = 0;
    for (const char* name : {"a.png", "a.tif", "a.jpg", "a.ppm"}) {
        const std::string original = hosttest::ReadBytes(scratch.Path(name));
        for (int i = 1; i <= 60; ++i) {
            // Starts from the original each time, so a variant carries one changed byte and the
            // damage does not add up.
            std::string bytes = original;
            // Steps through the file by a fixed stride modulo its size, so the same bytes are hit
            // on each run and a failure can be repeated from its variant number.
            const size_t at = (static_cast<size_t>(i) * 7919) % bytes.size();
            // The multiplication binds before the |, so the mask is always odd: i = 2 gives 74 | 1
            // = 75. The lowest bit therefore flips every time and the byte is sure to change.
            bytes[at] = static_cast<char>(bytes[at] ^ (i * 37 | 1));
            // For 20 of the 60 variants the changed byte becomes the last one in the file.
            if (i % 3 == 0) bytes.resize(at + 1);  // and cut short
            const std::string path = scratch.Path(std::string("damaged-") + name);
            hosttest::WriteBytes(path, bytes);
            Decoded got;
            images::Problem problem;
            if (!hosttest::DecodeImage(path, &got, &problem)) {
                ++refused;
                EXPECT_NE(problem.fault, Fault::None) << name << " variant " << i;
                EXPECT_FALSE(problem.text.empty()) << name << " variant " << i;
            }
        }
    }
    EXPECT_GT(refused, 0);
}

// The content decides, whatever the name says.
TEST(Codecs, AMislabelledImageIsReadByItsContent) {
    hosttest::Scratch scratch;
    Picture p = hosttest::Pattern(5, 3, 3);
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("really-png.jpg"), p));
    Decoded got;
    images::Problem problem;
    ASSERT_TRUE(hosttest::DecodeImage(scratch.Path("really-png.jpg"), &got, &problem)) << problem.text;
    // The description points to the row of the format table, so this compares addresses and not
    // names.
    EXPECT_EQ(got.desc.format, &images::FindFormat("png"));
    EXPECT_EQ(got.rows, FrameRows(p, 3, false));
}

// Several extensions share one row, as .pgm and .pam do for PNM, and the lookup ignores case. A
// dot in a folder name is no extension, and an unknown one gives null.
TEST(Codecs, TypesFromNames) {
    EXPECT_EQ(images::FormatForPath("a/b.PNG"), &images::FindFormat("png"));
    EXPECT_EQ(images::FormatForPath("b.tiff"), &images::FindFormat("tiff"));
    EXPECT_EQ(images::FormatForPath("b.jpeg"), &images::FindFormat("jpeg"));
    EXPECT_EQ(images::FormatForPath("b.pgm"), &images::FindFormat("pnm"));
    EXPECT_EQ(images::FormatForPath("dir.png/b"), nullptr);
    EXPECT_EQ(images::FormatForPath("b.bmp"), &images::FindFormat("bmp"));
    EXPECT_EQ(images::FormatForPath("b.pam"), &images::FindFormat("pnm"));
    EXPECT_EQ(images::FormatForPath("b.xyz"), nullptr);
}

}  // namespace
