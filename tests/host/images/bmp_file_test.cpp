// Windows bitmaps of every depth and layout, encoded by the test, read into
// frame rows and written back; bad headers refused with a reason.
#include <gtest/gtest.h>

#include <cstring>

#include "formats.h"
#include "image_file.h"
#include "host/decode_image.h"
#include "host/scratch.h"
#include "host/test_images.h"

namespace {

using hosttest::BmpSpec;
using images::Fault;

// Test pixels (i * step + 3) % modulo, so each stays below 'modulo', which callers set to the
// palette size or the pixel's range. Modulo 16 with step 5 gives 3, 8, 13, 2. The product may wrap
// at 32 bits, which is well defined for unsigned values.
std::vector<uint32_t> Values(int count, uint32_t modulo, uint32_t step) {
    std::vector<uint32_t> v;
    for (int i = 0; i < count; ++i) v.push_back((static_cast<uint32_t>(i) * step + 3) % modulo);
    return v;
}

// A channel of a 32-bit pixel as the nearest 8-bit value.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // An absent channel reads as 0; without this return the loop below would find no set bit to
    // stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // 'top' is the channel's largest value, and adding it before dividing by twice itself rounds
    // to nearest. With a 10-bit mask, 512 gives (512 * 510 + 1023) / 2046 = 128, where plain
    // division would give 127. An 8-bit channel comes back unchanged.
    const uint64_t top = mask >> shift;
    return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 * 2 + top) / (2 * top));
}

using Read = hosttest::DecodedPage;

// What the frame rows hold for a spec: grey, or blue, green, red.
void Expect(const BmpSpec& b, bool grey, std::vector<uint8_t>* rows, std::vector<uint8_t>* alpha) {
    // The masks of a 32-bit pixel when the spec names none, in the spec's own order of red, green,
    // blue.
    const uint32_t rgb[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // The pixels are taken as top row first whatever the spec's storage order, since frame rows
    // run top to bottom.
    for (uint32_t v : b.pixels) {
        if (b.bpp <= 8) {
            // Palette entries are three bytes, already blue, green, red, so they are copied as
            // they stand; index 2 starts at byte 6.
            const uint8_t* entry = &b.palette[v * 3];
            if (grey)
                rows->push_back(entry[0]);
            else
                rows->insert(rows->end(), entry, entry + 3);
        } else if (b.bpp == 24) {
            // The low byte is blue: the value 0x10308 becomes 8, 3, 1.
            rows->insert(rows->end(),
                         {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
        } else {
            const uint32_t* m = b.masks.empty() ? rgb : b.masks.data();
            rows->insert(rows->end(), {Channel(v, m[2]), Channel(v, m[1]), Channel(v, m[0])});
            // Only a fourth, non-zero mask makes alpha. The plain 32-bit case therefore expects no
            // extra samples, although its pixels have a fourth byte.
            if (b.masks.size() == 4 && b.masks[3] != 0) alpha->push_back(Channel(v, b.masks[3]));
        }
    }
}

TEST(BmpFile, EveryDepthAndLayoutIsReadIntoFrameRows) {
    std::vector<uint8_t> greyPalette, colourPalette;
    // The ramp runs downwards so that a reader which passed the index through as the grey value
    // would fail: index 3 must read as 252.
    for (int i = 0; i < 256; ++i) greyPalette.insert(greyPalette.end(), 3, static_cast<uint8_t>(255 - i));
    for (int i = 0; i < 256; ++i)
        colourPalette.insert(colourPalette.end(),
                             {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13)});
    // A width of 13 is awkward on purpose for row packing: 1-bit rows end inside their second
    // byte, 4-bit rows inside their seventh, and 24-bit rows of 39 bytes are padded to 40.
    const int w = 13, h = 5, n = w * h;
    // The specs are filled by position, so their values must follow the order of BmpSpec's fields:
    // after the depth come top-down, header size, compression, masks, palette, palette count and
    // pixels. A count of 0 stands for the full palette of the depth, such as 16 entries at 4 bits.
    struct Case {
        const char* name;
        BmpSpec spec;
        bool grey;
    } cases[] = {
        {"1-bit black and white", {w, h, 1, false, 40, 0, {}, {0, 0, 0, 255, 255, 255}, 0, Values(n, 2, 1)}, true},
        {"1-bit top-down", {w, h, 1, true, 40, 0, {}, {0, 0, 0, 255, 255, 255}, 2, Values(n, 2, 3)}, true},
        {"4-bit colour",
         {w,
          h,
          4,
          false,
          40,
          0,
          {},
          std::vector<uint8_t>(colourPalette.begin(), colourPalette.begin() + 48),
          0,
          Values(n, 16, 5)},
         false},
        {"8-bit grey", {w, h, 8, false, 40, 0, {}, greyPalette, 0, Values(n, 256, 37)}, true},
        {"8-bit, three colours", {w, h, 8, true, 40, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, Values(n, 3, 1)}, false},
        {"8-bit, old 12-byte header", {w, h, 8, false, 12, 0, {}, colourPalette, 0, Values(n, 256, 11)}, false},
        {"24-bit bottom-up", {w, h, 24, false, 40, 0, {}, {}, 0, Values(n, 1u << 24, 0x10305)}, false},
        {"24-bit top-down, V5 header", {w, h, 24, true, 124, 0, {}, {}, 0, Values(n, 1u << 24, 0x70301)}, false},
        {"32-bit, fourth byte unused", {w, h, 32, false, 40, 0, {}, {}, 0, Values(n, 0xFFFFFFFFu, 0x1020304)}, false},
        {"32-bit with alpha, V4 header",
         {w, h, 32, false, 108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, 0, Values(n, 0xFFFFFFFFu, 0x3050709)},
         false},
        {"32-bit, 10-bit masks after the header",
         {w, h, 32, true, 40, 3, {0x3FF00000, 0xFFC00, 0x3FF}, {}, 0, Values(n, 0x3FFFFFFFu, 0x1234567)},
         false},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("in.bmp");
        hosttest::WriteBytes(path, hosttest::EncodeBmp(c.spec));
        Read got;
        images::Problem problem;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got, &problem)) << problem.text;
        // Compares addresses: the page must point at the very entry that FindFormat returns.
        EXPECT_EQ(got.desc.format, &images::FindFormat("bmp"));
        EXPECT_EQ(got.desc.width, w);
        EXPECT_EQ(got.desc.height, h);
        EXPECT_EQ(got.desc.dataType, c.grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB);
        std::vector<uint8_t> rows, alpha;
        Expect(c.spec, c.grey, &rows, &alpha);
        EXPECT_EQ(got.desc.extraSamples, alpha.empty() ? 0 : 1);
        EXPECT_EQ(got.rows, rows);
        EXPECT_EQ(got.extras, alpha);
    }
}

// Grey becomes 8-bit with a grey palette, RGB 24-bit, RGB with alpha 32-bit;
// each stored bottom-up, as the test's own encoder stores it.
TEST(BmpFile, WritesGreyRgbAndAlphaBottomUp) {
    // Seven pixels make 8-bit rows of 7 bytes and 24-bit rows of 21, so both need padding to a
    // multiple of four.
    const int w = 7, h = 4;
    std::vector<uint8_t> greyPalette;
    for (int i = 0; i < 256; ++i) greyPalette.insert(greyPalette.end(), 3, static_cast<uint8_t>(i));
    // 'expected' serves twice: Expect turns its pixels into the rows handed to the writer, and
    // EncodeBmp turns it into the file the result is compared with.
    struct Case {
        const char* name;
        FRMDATATYPE dataType;
        int extras;
        BmpSpec expected;
    } cases[] = {
        {"grey", FRM_DATATYPE_GREY, 0, {w, h, 8, false, 40, 0, {}, greyPalette, 256, Values(w * h, 256, 41)}},
        {"RGB", FRM_DATATYPE_RGB, 0, {w, h, 24, false, 40, 0, {}, {}, 0, Values(w * h, 1u << 24, 0x50607)}},
        {"RGB with alpha",
         FRM_DATATYPE_RGB,
         1,
         {w, h, 32, false, 108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, 0, Values(w * h, 0xFFFFFFFFu, 0x1030507)}},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows, alpha;
        Expect(c.expected, c.dataType == FRM_DATATYPE_GREY, &rows, &alpha);
        images::ImageDesc desc;
        desc.width = w;
        desc.height = h;
        desc.dataType = c.dataType;
        desc.extraSamples = c.extras;
        images::ExtraRows extras;
        images::Problem problem;
        const std::string path = scratch.Path("out.bmp");
        auto writer = images::CreateImage(path, images::FindFormat("bmp"), desc, &extras, &problem);
        ASSERT_TRUE(writer) << problem.text;
        const size_t rowBytes = rows.size() / h;
        for (int y = 0; y < h; ++y) {
            // The row's alpha is queued before WriteRow, so that it is there when the writer
            // stores the row.
            if (c.extras) extras.Push(&alpha[y * w], w);
            ASSERT_TRUE(writer->WriteRow(&rows[y * rowBytes]));
        }
        // The file is read back only after Finish has succeeded.
        ASSERT_TRUE(writer->Finish()) << writer->Error().text;
        const std::string written = hosttest::ReadBytes(path), expected = hosttest::EncodeBmp(c.expected);
        // Bytes 10 to 13 of a bitmap hold the offset of its pixels. Each file's own offset is
        // used, so the pixels can be compared even if the headers before them differ in length.
        uint32_t offset = 0, expectedOffset = 0;
        std::memcpy(&offset, &written[10], 4);
        std::memcpy(&expectedOffset, &expected[10], 4);
        EXPECT_EQ(written.substr(offset), expected.substr(expectedOffset)) << "the pixels, bottom row first";
        EXPECT_EQ(written.substr(14, 16), expected.substr(14, 16)) << "header size, width, height, planes, depth";
        if (c.dataType == FRM_DATATYPE_GREY) {
            // The palette follows the 14-byte file header and the 40-byte info header, at 54, and
            // has 256 entries of 4 bytes.
            EXPECT_EQ(written.substr(54, 1024), expected.substr(54, 1024)) << "grey palette";
        }
        Read back;
        ASSERT_TRUE(hosttest::DecodeImage(path, &back, &problem)) << problem.text;
        EXPECT_EQ(back.rows, rows);
        EXPECT_EQ(back.extras, alpha);
    }
    // The data type stays at ImageDesc's default. With one extra sample, the writer must be
    // refused at creation, before any row is offered.
    images::ImageDesc greyAlpha;
    greyAlpha.width = greyAlpha.height = 2;
    greyAlpha.extraSamples = 1;
    images::Problem problem;
    EXPECT_FALSE(images::CreateImage(scratch.Path("x.bmp"), images::FindFormat("bmp"), greyAlpha, nullptr, &problem));
    EXPECT_EQ(problem.fault, Fault::Unsupported);
}

TEST(BmpFile, BadHeadersAndPixelsAreRefusedWithAReason) {
    // A valid 4 x 2 bitmap with two palette entries. The cases below each start from it and spoil
    // one property, so that the reason found belongs to that change.
    const BmpSpec good{4, 2, 8, false, 40, 0, {}, {0, 0, 0, 9, 9, 9}, 2, {0, 1, 1, 0, 1, 0, 0, 1}};
    struct Case {
        const char* name;
        std::string bytes;
        Fault fault;
        const char* reason;
    };
    std::vector<Case> cases;
    // Changes a copy of 'good' and encodes it at once, so no case affects the next. 'change' is
    // auto because each lambda has a type of its own.
    auto with = [&](const char* name, auto change, Fault fault, const char* reason) {
        BmpSpec s = good;
        change(s);
        cases.push_back({name, hosttest::EncodeBmp(s), fault, reason});
    };
    // The palette has entries 0 and 1, so 2 is the first index past its end.
    with(
        "index beyond the palette", [](BmpSpec& s) { s.pixels[5] = 2; }, Fault::Unreadable, "beyond the palette");
    with(
        "run-length", [](BmpSpec& s) { s.compression = 1; }, Fault::Unsupported, "run-length");
    with(
        "16-bit",
        [](BmpSpec& s) {
            // The palette goes as well, leaving the depth as the only thing to refuse.
            s.bpp = 16;
            s.palette.clear();
            s.colours = 0;
        },
        Fault::Unsupported, "16-bit");
    with(
        "2 bits a pixel", [](BmpSpec& s) { s.bpp = 2; }, Fault::Unreadable, "2 bits a pixel");
    // The two headers alone take 14 + 40 bytes, so pixels cannot start at 20.
    with(
        "pixels inside the headers", [](BmpSpec& s) { s.pixelOffset = 20; }, Fault::Unreadable, "inside the headers");
    with(
        "64-byte header", [](BmpSpec& s) { s.infoBytes = 64; }, Fault::Unsupported, "64-byte header");
    with(
        "two planes", [](BmpSpec& s) { s.planes = 2; }, Fault::Unreadable, "malformed");
    with(
        "width 0",
        [](BmpSpec& s) {
            s.width = 0;
            // No pixels are left, to agree with a width of 0.
            s.pixels.clear();
        },
        Fault::Unreadable, "malformed");
    // Eight bits can index at most 256 entries.
    with(
        "300 palette entries", [](BmpSpec& s) { s.colours = 300; }, Fault::Unreadable, "more palette entries");
    with(
        "masks on 8 bits", [](BmpSpec& s) { s.compression = 3; }, Fault::Unreadable, "bit-field masks");
    with(
        "split mask",
        [](BmpSpec& s) {
            s.bpp = 32;
            s.palette.clear();
            s.colours = 0;
            s.compression = 3;
            // The red mask has two groups of four bits with a gap between them, so it cannot be
            // read with one shift.
            s.masks = {0xF0F00000, 0xFF00, 0xFF};
        },
        Fault::Unreadable, "one run of bits");
    with(
        "too wide",
        [](BmpSpec& s) {
            s.width = 2000000;
            s.height = 1;
            // Every pixel is index 0, which the palette has, so the width is the only fault.
            s.pixels.assign(2000000, 0);
        },
        Fault::Unsupported, "wider than");
    // The pixels are two rows of 4 bytes without padding; losing 3 bytes leaves the last stored
    // row with one.
    std::string cut = hosttest::EncodeBmp(good);
    cases.push_back({"pixels cut short", cut.substr(0, cut.size() - 3), Fault::Unreadable, "truncated"});
    // Thirty bytes hold the 14-byte file header and only 16 of the 40 info header bytes.
    cases.push_back({"header cut short", cut.substr(0, 30), Fault::Unreadable, "truncated"});
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("bad.bmp");
        hosttest::WriteBytes(path, c.bytes);
        Read got;
        images::Problem problem;
        // The refusal may come on opening or at a later row; DecodeImage puts the reason in
        // 'problem' either way.
        EXPECT_FALSE(hosttest::DecodeImage(path, &got, &problem));
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }
}

}  // namespace
