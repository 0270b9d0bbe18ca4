// GIF files made with giflib directly, read into frame rows: colour and grey
// tables, interlacing, transparency, an image smaller than its screen; an
// animation read page by page, each page drawn as a viewer shows it; damaged
// files refused, and GIF never written.
#include <gtest/gtest.h>

#include "formats.h"
#include "image_file.h"
#include "host/decode_image.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::DecodedPage;
using hosttest::DecodePages;

using hosttest::GifSpec;
using images::Fault;

using Read = hosttest::DecodedPage;

// Builds a still whose image fills its screen. Callers then change the spec they get back, for
// instance enlarging the screen or setting a transparent index, so the table and the indices are
// ready before any placement is decided.
GifSpec Image(int width, int height, int colours, bool grey) {
    GifSpec g;
    g.screenWidth = g.width = width;
    g.screenHeight = g.height = height;
    for (int i = 0; i < colours; ++i) {
        // Spreads the levels over 0 to 255, so four colours give 0, 85, 170 and 255. The division
        // needs at least two colours. The third sample, i * 37, wraps at 256 in larger tables:
        // entry 7 gives 259, stored as 3.
        const uint8_t v = static_cast<uint8_t>(i * 255 / (colours - 1));
        if (grey)
            g.colours.insert(g.colours.end(), 3, v);
        else
            g.colours.insert(g.colours.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37)});
    }
    // The remainder keeps each index inside the table. Neighbours in a row differ by 7, which no
    // table size used here divides, and i / width shifts the pattern from row to row, so swapped
    // or displaced rows show up in the comparison.
    for (int i = 0; i < width * height; ++i) g.indices.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    return g;
}

// What the frame rows and alpha hold: the image on its screen, uncovered
// pixels transparent.
void Expect(const GifSpec& g, bool grey, std::vector<uint8_t>* rows, std::vector<uint8_t>* alpha) {
    // Alpha is expected only where a pixel can be transparent: when an index is marked so, or when
    // part of the screen lies outside the image. Otherwise the alpha vector stays empty, which the
    // callers take to mean no extra sample.
    const bool covers = g.left == 0 && g.top == 0 && g.width == g.screenWidth && g.height == g.screenHeight;
    for (int y = 0; y < g.screenHeight; ++y)
        for (int x = 0; x < g.screenWidth; ++x) {
            const bool inside = x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height;
            // Indices are stored by image position, so the offset is taken off first. With the
            // image at (4, 3), screen pixel (4, 3) reads index 0 and (3, 3) gets -1, outside.
            const int index = inside ? g.indices[static_cast<size_t>(y - g.top) * g.width + (x - g.left)] : -1;
            const uint8_t* c = index >= 0 ? &g.colours[static_cast<size_t>(index) * 3] : nullptr;
            // Uncovered pixels are zero in all samples, but a transparent pixel inside the image
            // keeps its table colour and differs only in alpha. Colour goes out as blue, green,
            // red, the reverse of the table's order.
            if (grey)
                rows->push_back(c ? c[0] : 0);
            else
                rows->insert(rows->end(), {uint8_t(c ? c[2] : 0), uint8_t(c ? c[1] : 0), uint8_t(c ? c[0] : 0)});
            if (g.transparent >= 0 || !covers) alpha->push_back(index < 0 || index == g.transparent ? 0 : 255);
        }
}

// Each spec is written to a file, decoded, and compared with the rows and alpha that Expect works
// out from the same spec. Interlacing has no part in Expect, so a reader that left the rows in
// stored order would fail.
TEST(GifFile, ColourGreyInterlacedTransparentAndPlacedImagesAreRead) {
    struct Case {
        const char* name;
        GifSpec spec;
        bool grey;
    };
    // The table alone decides the data type: equal samples in its entries must come back as a grey
    // image, although a GIF table holds three samples an entry.
    std::vector<Case> cases = {
        {"colour", Image(23, 9, 16, false), false},
        {"grey table", Image(23, 9, 256, true), true},
        {"two colours", Image(23, 9, 2, false), false},
    };
    Case interlaced{"interlaced", Image(17, 13, 64, false), false};
    interlaced.spec.interlaced = true;
    Case transparent{"transparent", Image(17, 13, 8, true), true};
    // Index 3 does occur in the 17 x 13 pattern, so the alpha holds both 0 and 255.
    transparent.spec.transparent = 3;
    Case placed{"placed on a larger screen", Image(10, 5, 4, false), false};
    placed.spec.screenWidth = 16;
    placed.spec.screenHeight = 9;
    placed.spec.left = 4;
    placed.spec.top = 3;
    cases.insert(cases.end(), {interlaced, transparent, placed});
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("in.gif");
        ASSERT_TRUE(hosttest::WriteGif(path, c.spec));
        Read got;
        images::Problem problem;
        int pages = 0;
        ASSERT_TRUE(hosttest::DecodeImage(path, &got, &problem, &pages));
        // Compares addresses, so the description must point at the very entry FindFormat returns,
        // not at a copy of it.
        EXPECT_EQ(got.desc.format, &images::FindFormat("gif"));
        EXPECT_EQ(got.desc.width, c.spec.screenWidth);
        EXPECT_EQ(got.desc.height, c.spec.screenHeight);
        EXPECT_EQ(got.desc.dataType, c.grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB);
        std::vector<uint8_t> rows, alpha;
        Expect(c.spec, c.grey, &rows, &alpha);
        EXPECT_EQ(got.desc.extraSamples, alpha.empty() ? 0 : 1);
        EXPECT_EQ(got.rows, rows);
        EXPECT_EQ(got.extras, alpha);
        EXPECT_EQ(pages, 1);
    }
}

// The pages an animation shows, drawn here the plain way: each image over
// the screen left by the ones before (transparent at first), then its
// disposal. Rows in frame layout and alpha, one entry a page.
struct Pages {
    // Both are indexed by page, from 0; an inner alpha vector stays empty when the animation is
    // composed without alpha.
    std::vector<std::vector<uint8_t>> rows, alpha;
};
// Keeps one screen of four bytes a pixel through all frames and records a page after each drawing.
// The caller says whether alpha is expected; if not, a pixel that is not opaque fails the running
// test.
Pages Compose(const hosttest::GifAnimation& a, bool grey, bool alpha) {
    const int w = a.screenWidth, h = a.screenHeight;
    std::vector<uint8_t> screen(static_cast<size_t>(w) * h * 4, 0);  // red, green, blue, alpha
    Pages pages;
    for (const hosttest::GifAnimation::Frame& f : a.frames) {
        const std::vector<uint8_t>& table = f.colours.empty() ? a.colours : f.colours;
        // Copied before the frame is drawn, since disposal 3 has to bring back this state after
        // the page is recorded.
        const std::vector<uint8_t> before = screen;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const int index = f.indices[static_cast<size_t>(y) * f.width + x];
                uint8_t* at = &screen[(static_cast<size_t>(f.top + y) * w + f.left + x) * 4];
                const bool clear = index == f.transparent;
                // A transparent pixel leaves an opaque one beneath alone. Over a pixel that is
                // still clear, it falls through and stores its table colour with alpha 0, so the
                // colour samples under transparent pixels are compared too.
                if (clear && at[3] != 0) continue;  // the screen beneath shows
                std::copy_n(&table[static_cast<size_t>(index) * 3], 3, at);
                at[3] = clear ? 0 : 255;
            }
        // The page is taken before the disposal below, which therefore affects only the pages that
        // follow.
        std::vector<uint8_t> rows, page;
        for (size_t i = 0; i < screen.size(); i += 4) {
            if (grey)
                rows.push_back(screen[i]);
            else
                rows.insert(rows.end(), {screen[i + 2], screen[i + 1], screen[i]});
            if (alpha)
                page.push_back(screen[i + 3]);
            else
                EXPECT_EQ(screen[i + 3], 255) << "a page shows a transparent pixel";
        }
        pages.rows.push_back(rows);
        pages.alpha.push_back(page);
        if (f.disposal == 3) screen = before;
        // Clears only the frame's own rectangle; what earlier frames left around it stays.
        if (f.disposal == 2)
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    uint8_t* at = &screen[(static_cast<size_t>(f.top + y) * w + f.left + x) * 4];
                    // The area turns clear if the frame has a transparent index or there is no
                    // global table to take a background from. Otherwise it becomes opaque
                    // background: entry 5 of the colour table in Animation is red 180, green 75,
                    // blue 199.
                    if (f.transparent >= 0 || a.colours.empty())
                        std::fill_n(at, 4, 0);
                    else {
                        std::copy_n(&a.colours[static_cast<size_t>(a.background) * 3], 3, at);
                        at[3] = 255;
                    }
                }
    }
    return pages;
}

// Makes a frame with no transparent index, no interlacing and no table of its own. The colours
// argument only bounds the indices, so a caller passing 4 for a small table must add that table
// itself. The seed shifts the pattern so that overlapping frames can be told apart.
hosttest::GifAnimation::Frame Frame(int left, int top, int width, int height, int disposal, int colours, int seed) {
    hosttest::GifAnimation::Frame f{left, top, width, height, disposal, -1, false, {}, {}};
    for (int i = 0; i < width * height; ++i)
        f.indices.push_back(static_cast<uint8_t>((i * 5 + seed + i / width) % colours));
    return f;
}

// A screen of 12 x 8 over eight colours (background 5): a first image
// covering it, then images placed within it with every disposal method,
// transparency, an interlaced image and one with its own colour table.
hosttest::GifAnimation Animation(bool greyTables, bool transparency) {
    hosttest::GifAnimation a;
    a.screenWidth = 12;
    a.screenHeight = 8;
    a.background = 5;
    for (int i = 0; i < 8; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 36);
        if (greyTables)
            a.colours.insert(a.colours.end(), 3, v);
        else
            a.colours.insert(a.colours.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 91)});
    }
    // Covers the whole screen opaquely, so nothing is clear until a later disposal makes it so.
    a.frames.push_back(Frame(0, 0, 12, 8, 1, 8, 0));
    a.frames.push_back(Frame(2, 1, 5, 4, 2, 8, 3));  // restored to the background
    a.frames.push_back(Frame(4, 3, 6, 5, 3, 8, 1));  // restored to what was before
    a.frames.push_back(Frame(1, 2, 9, 5, 0, 4, 2));  // its own table of four
    for (int i = 0; i < 4; ++i) {
        const uint8_t v = static_cast<uint8_t>(30 + i * 60);
        if (greyTables)
            a.frames.back().colours.insert(a.frames.back().colours.end(), 3, v);
        else
            a.frames.back().colours.insert(a.frames.back().colours.end(), {static_cast<uint8_t>(255 - v), v, 7});
    }
    a.frames.push_back(Frame(3, 0, 7, 8, 2, 8, 4));  // interlaced
    a.frames.back().interlaced = true;
    a.frames.push_back(Frame(0, 4, 4, 4, 0, 8, 6));
    // Only page 6 ends up with clear pixels. Frame 5 is disposed to transparent over columns 3 to
    // 9, and the last frame redraws 4 of those 56 pixels, leaving 52 clear. Pages 1 to 5 are
    // opaque throughout but are still expected to carry alpha.
    if (transparency) {
        a.frames[2].transparent = 1;  // kept from before, then restored
        a.frames[4].transparent = 2;  // restored to transparent
    }
    return a;
}

// Compose serves as the reference: each decoded page must match its page in size, type, rows and
// alpha. The alpha flag holds for the whole animation, so the pages of one file share one layout.
TEST(GifFile, AnimationsAreReadAsThePagesTheyShow) {
    struct Case {
        const char* name;
        hosttest::GifAnimation animation;
        bool grey, alpha;
    };
    hosttest::GifAnimation bare = Animation(false, false);
    bare.colours.clear();  // no global table: frames without one have none, so drop them
    // The braces copy the frame before the vector is replaced, so reading element 3 of the same
    // vector is sound. This frame is the one that brings its own table.
    bare.frames = {bare.frames[3]};
    bare.frames[0].left = bare.frames[0].top = 0;
    bare.screenWidth = 9;
    bare.screenHeight = 5;
    bare.frames.push_back(bare.frames[0]);
    bare.frames[0].disposal = 2;  // restored to no background: transparent
    // The second image reaches from column 2 to the right edge, 2 + 7 = 9. Columns 0 and 1,
    // cleared by the first frame's disposal, stay transparent on page 2: 10 pixels in 5 rows.
    bare.frames[1].left = 2;
    bare.frames[1].width = 7;
    // Shortens the 45 indices to 35 for the narrower frame; the fill value 3 is not used when
    // shrinking.
    bare.frames[1].indices.resize(7 * 5, 3);
    const Case cases[] = {
        {"colour, opaque", Animation(false, false), false, false},
        {"colour, transparent", Animation(false, true), false, true},
        {"grey, transparent", Animation(true, true), true, true},
        {"no background", bare, false, true},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("anim.gif");
        ASSERT_TRUE(hosttest::WriteGifAnimation(path, c.animation));
        const Pages want = Compose(c.animation, c.grey, c.alpha);
        std::vector<DecodedPage> got;
        images::Problem problem;
        ASSERT_TRUE(DecodePages(path, &got, &problem)) << problem.text;
        // Stops here on a mismatch, because the loop indexes the composed pages by the decoded
        // count.
        ASSERT_EQ(got.size(), c.animation.frames.size());
        for (size_t page = 0; page < got.size(); ++page) {
            SCOPED_TRACE(page + 1);
            EXPECT_EQ(got[page].desc.width, c.animation.screenWidth);
            EXPECT_EQ(got[page].desc.height, c.animation.screenHeight);
            EXPECT_EQ(got[page].desc.dataType, c.grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB);
            EXPECT_EQ(got[page].desc.extraSamples, c.alpha ? 1 : 0);
            EXPECT_EQ(got[page].rows, want.rows[page]);
            EXPECT_EQ(got[page].extras, want.alpha[page]);
        }
    }
}

// The animation through the tool: every page into a TIFF, one page picked,
// a one-page type refused, the pages listed, damage reported with no output.
TEST(GifFile, AnimationsAreThresholdedPageByPage) {
    hosttest::Scratch scratch;
    const hosttest::GifAnimation animation = Animation(false, true);
    const std::string in = scratch.Path("anim.gif");
    ASSERT_TRUE(hosttest::WriteGifAnimation(in, animation));
    const Pages want = Compose(animation, false, true);
    // Takes the rows by value, so the composed pages stay as they were for later checks. Only
    // colour samples go through the threshold; alpha is compared unchanged.
    auto thresholded = [](std::vector<uint8_t> rows) {
        for (uint8_t& v : rows) v = hosttest::ThresholdOracle(40, v);
        return rows;
    };

    hosttest::ToolRun run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("all.tif"), "--level", "40"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<DecodedPage> got;
    images::Problem problem;
    ASSERT_TRUE(DecodePages(scratch.Path("all.tif"), &got, &problem)) << problem.text;
    ASSERT_EQ(got.size(), animation.frames.size());
    for (size_t page = 0; page < got.size(); ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(got[page].rows, thresholded(want.rows[page]));
        EXPECT_EQ(got[page].extras, want.alpha[page]);
    }

    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("p3.tif"), "--level", "40", "--page", "3"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Emptied so that the count below speaks for the one-page file alone.
    got.clear();
    ASSERT_TRUE(DecodePages(scratch.Path("p3.tif"), &got, &problem)) << problem.text;
    ASSERT_EQ(got.size(), 1u);
    // Page numbers start at 1, so page 3 is entry 2. It must show image 3 drawn over what the
    // first two left, not the image by itself.
    EXPECT_EQ(got[0].rows, thresholded(want.rows[2]));
    EXPECT_EQ(got[0].extras, want.alpha[2]);

    run = hosttest::Fxhost({"info", in});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("pages: 6\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("page 6: 12 x 8, RGB"), std::string::npos) << run.out;

    // Image 2 written alone over the first, to find where image 3 begins.
    hosttest::GifAnimation firstTwo = animation;
    firstTwo.frames.resize(2);
    ASSERT_TRUE(hosttest::WriteGifAnimation(scratch.Path("two.gif"), firstTwo));
    // The last byte of the short file is the trailer. What precedes it is the same as the start of
    // the full file, so the size less one is the offset of image 3.
    const size_t third = hosttest::ReadBytes(scratch.Path("two.gif")).size() - 1;
    const std::string bytes = hosttest::ReadBytes(in);
    // Image 3: a graphic control block (8 bytes), its description (10), the
    // code size (1), then its first data block, filled with codes never made.
    std::string damaged = bytes;
    // Offset of the length byte that opens the first data block, 19 bytes into the image.
    const size_t data = third + 8 + 10 + 1;
    ASSERT_LT(data + 1 + 4, damaged.size());
    // Overwrites as many bytes as the length byte says and leaves that byte alone, so the block
    // structure stays whole and only the codes are bad. The cast matters where char is signed: a
    // length above 127 would turn negative.
    for (size_t i = data + 1; i < data + 1 + static_cast<uint8_t>(damaged[data]); ++i) damaged[i] = '\xff';
    hosttest::WriteBytes(scratch.Path("damaged.gif"), damaged);
    // Ends four data bytes into image 3, since 19 + 1 + 4 = 24. The assertion above ensures that
    // the full file is longer than this.
    hosttest::WriteBytes(scratch.Path("cut.gif"), bytes.substr(0, third + 24));
    // Listed after the damaged inputs are written, so any difference later is an output left
    // behind, even a partial one holding the two good pages.
    const std::vector<std::string> before = scratch.Files();
    for (const char* name : {"damaged.gif", "cut.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<std::vector<std::string>> outputs = {{"-o", scratch.Path("out.tif")},
                                                               {"-o", scratch.Path("out.png"), "--page", "3"}};
        for (std::vector<std::string> args : outputs) {
            args.insert(args.begin(), {"apply", scratch.Path(name)});
            run = hosttest::Fxhost(args);
            EXPECT_EQ(run.code, 2) << run.err;
            // The first line break is also the last character, which keeps the message to one
            // line.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        }
        EXPECT_EQ(scratch.Files(), before);
    }
    run = hosttest::Fxhost({"apply", scratch.Path("damaged.gif"), "-o", scratch.Path("out.tif")});
    EXPECT_NE(run.err.find("image 3"), std::string::npos) << run.err;

    // A type of one page: refused unless --page picks one.
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("a.png")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("--page"), std::string::npos) << run.err;
    // A type never written says so, rather than sending the user to --page.
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("a.gif")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("GIF files are read, not written"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("--page"), std::string::npos) << run.err;
    EXPECT_EQ(scratch.Files(), before);
}

// Damaged bytes are tried on the decoder directly, then the intact file goes through the tool to
// check which output types it accepts.
TEST(GifFile, DamagedFilesAreRefused) {
    hosttest::Scratch scratch;
    GifSpec good = Image(40, 20, 4, false);
    ASSERT_TRUE(hosttest::WriteGif(scratch.Path("good.gif"), good));
    const std::string bytes = hosttest::ReadBytes(scratch.Path("good.gif"));
    hosttest::WriteBytes(scratch.Path("cut.gif"), bytes.substr(0, bytes.size() / 2));
    // Keeps 13 bytes of header and screen description and 12 of colour table, four entries of
    // three bytes, then closes the file with a trailer before any image.
    hosttest::WriteBytes(scratch.Path("screen-only.gif"), bytes.substr(0, 13 + 12) + ";");
    // One pixel of index 200 over a two-entry table: its data is coded with 8 bits a pixel.
    const char wild[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00"
        "\x00\x00\x00\xff\xff\xff"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
        "\x08\x04\x00\x91\x05\x04\x00;";
    // The length is given because the data holds zero bytes, at the first of which a plain string
    // conversion would stop. The one taken off is the literal's own terminator.
    hosttest::WriteBytes(scratch.Path("wild.gif"), std::string(wild, sizeof wild - 1));
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"cut.gif", Fault::Unreadable, ""},
        {"screen-only.gif", Fault::Unreadable, "no image"},
        {"wild.gif", Fault::Unreadable, "beyond the colour table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read got;
        images::Problem problem;
        EXPECT_FALSE(hosttest::DecodeImage(scratch.Path(c.name), &got, &problem));
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_FALSE(problem.text.empty());
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }

    // Through the tool: a still converts, GIF is never written.
    const std::vector<std::string> before = scratch.Files();
    hosttest::ToolRun run = hosttest::Fxhost({"apply", scratch.Path("good.gif"), "-o", scratch.Path("g.gif")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("write PNG"), std::string::npos) << run.err;
    EXPECT_EQ(scratch.Files(), before);
    run = hosttest::Fxhost({"apply", scratch.Path("good.gif"), "-o", scratch.Path("g.png"), "--level", "40"});
    EXPECT_EQ(run.code, 0) << run.err;
    hosttest::Picture png;
    ASSERT_TRUE(hosttest::ReadPng(scratch.Path("g.png"), &png));
    std::vector<uint8_t> rows, alpha;
    // This still covers its screen and has no transparent index, so alpha stays empty and the PNG
    // is compared as three samples a pixel.
    Expect(good, false, &rows, &alpha);
    // The PNG holds red, green, blue and the rows blue, green, red, so the index is mirrored
    // within each pixel: samples 3, 4 and 5 are checked against row bytes 5, 4 and 3.
    for (size_t i = 0; i < png.samples.size(); ++i)
        EXPECT_EQ(png.samples[i], hosttest::ThresholdOracle(40, rows[i / 3 * 3 + 2 - i % 3])) << i;
}

}  // namespace
