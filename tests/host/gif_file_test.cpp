// GIF files made with giflib directly, read into frame rows: colour and grey
// tables, interlacing, transparency, an image smaller than its screen; an
// animation and damaged files refused, and GIF never written.
#include <gtest/gtest.h>

#include "image_file.h"
#include "scratch.h"
#include "test_images.h"
#include "tool.h"

namespace {

using hosttest::GifSpec;
using images::Fault;
using images::FileType;

// One GIF as read: the frame rows end to end without padding, and one alpha byte a pixel. The
// alpha stays empty when the file carries no extra sample, so it can be compared directly with
// what Expect leaves empty.
struct Read {
    images::ImageDesc desc;
    std::vector<uint8_t> rows, alpha;
};

// Opens the file and pulls every row, taking that row's alpha from the queue handed over with
// CarryExtras. A failed open leaves its reason in 'problem' through OpenImage; a row that fails
// copies the reader's error there, and 'out' keeps the rows read before it.
bool ReadAll(const std::string& path, Read* out, images::Problem* problem) {
    auto reader = images::OpenImage(path, problem);
    if (!reader) return false;
    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    out->desc = reader->Desc();
    std::vector<uint8_t> row(static_cast<size_t>(out->desc.width) * images::ColourSamples(out->desc.dataType));
    // One byte a pixel, so this holds a single 8-bit extra sample and no more.
    std::vector<uint8_t> alpha(static_cast<size_t>(out->desc.width));
    for (int y = 0; y < out->desc.height; ++y) {
        if (!reader->ReadRow(row.data())) {
            *problem = reader->Error();
            return false;
        }
        out->rows.insert(out->rows.end(), row.begin(), row.end());
        // Popped only after ReadRow, which is what queues the row's alpha.
        if (out->desc.extraSamples && extras.Pop(alpha.data(), alpha.size()))
            out->alpha.insert(out->alpha.end(), alpha.begin(), alpha.end());
    }
    return true;
}

// Makes a still image that fills its screen, with a computed colour table and pixel pattern. It
// needs at least two colours, because the ramp divides by colours - 1.
GifSpec Image(int width, int height, int colours, bool grey) {
    GifSpec g;
    g.screenWidth = g.width = width;
    g.screenHeight = g.height = height;
    for (int i = 0; i < colours; ++i) {
        // A ramp from 0 to 255 over the table: four colours give 0, 85, 170 and 255.
        const uint8_t v = static_cast<uint8_t>(i * 255 / (colours - 1));
        // Grey entries repeat v three times. Colour entries run in different directions, so
        // swapped channels show up; the third wraps at 256, as entry 7 gives 259, stored as 3.
        if (grey) g.colours.insert(g.colours.end(), 3, v);
        else g.colours.insert(g.colours.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37)});
    }
    // The row number i / width shifts the pattern from row to row. At 17 wide with 64 colours, row
    // 0 starts at index 0 and row 1 at (119 + 1) % 64 = 56, so interlaced rows put back in the
    // wrong order are noticed.
    for (int i = 0; i < width * height; ++i) g.indices.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    return g;
}

// What the frame rows and alpha hold: the image on its screen, uncovered
// pixels transparent.
void Expect(const GifSpec& g, bool grey, std::vector<uint8_t>* rows, std::vector<uint8_t>* alpha) {
    const bool covers = g.left == 0 && g.top == 0 && g.width == g.screenWidth && g.height == g.screenHeight;
    for (int y = 0; y < g.screenHeight; ++y)
        for (int x = 0; x < g.screenWidth; ++x) {
            const bool inside = x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height;
            // Screen coordinates become image coordinates, with -1 for a pixel the image does not
            // cover. For a 10 x 5 image at (4, 3), screen pixel (4, 3) is index entry 0, (13, 7)
            // is entry 49, and x = 14 is already outside.
            const int index = inside ? g.indices[static_cast<size_t>(y - g.top) * g.width + (x - g.left)] : -1;
            const uint8_t* c = index >= 0 ? &g.colours[static_cast<size_t>(index) * 3] : nullptr;
            // Uncovered pixels are 0 in every channel. Table entries are red, green, blue, while
            // colour frame rows are blue, green, red, hence the reversed order.
            if (grey) rows->push_back(c ? c[0] : 0);
            else rows->insert(rows->end(), {uint8_t(c ? c[2] : 0), uint8_t(c ? c[1] : 0), uint8_t(c ? c[0] : 0)});
            // Alpha exists for the whole screen or not at all. A pixel of the transparent index
            // gets alpha 0 but keeps its table colour in the rows: index 3 of 8 greys still reads
            // as 109.
            if (g.transparent >= 0 || !covers) alpha->push_back(index < 0 || index == g.transparent ? 0 : 255);
        }
}

TEST(GifFile, ColourGreyInterlacedTransparentAndPlacedImagesAreRead) {
    struct Case {
        const char* name;
        GifSpec spec;
        bool grey;
    };
    std::vector<Case> cases = {
        {"colour", Image(23, 9, 16, false), false},
        {"grey table", Image(23, 9, 256, true), true},
        {"two colours", Image(23, 9, 2, false), false},
    };
    // These three are changed by field and then copied into the list, so the changes must come
    // before the insert below.
    Case interlaced{"interlaced", Image(17, 13, 64, false), false};
    interlaced.spec.interlaced = true;
    Case transparent{"transparent", Image(17, 13, 8, true), true};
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
        ASSERT_TRUE(ReadAll(path, &got, &problem)) << problem.text;
        EXPECT_EQ(got.desc.type, FileType::Gif);
        EXPECT_EQ(got.desc.width, c.spec.screenWidth);
        EXPECT_EQ(got.desc.height, c.spec.screenHeight);
        EXPECT_EQ(got.desc.dataType, c.grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB);
        std::vector<uint8_t> rows, alpha;
        Expect(c.spec, c.grey, &rows, &alpha);
        // Expect decides this too: only the transparent and the placed case produce alpha.
        EXPECT_EQ(got.desc.extraSamples, alpha.empty() ? 0 : 1);
        EXPECT_EQ(got.rows, rows);
        EXPECT_EQ(got.alpha, alpha);
    }
}

TEST(GifFile, AnimationsAndDamagedFilesAreRefused) {
    hosttest::Scratch scratch;
    GifSpec animated = Image(12, 6, 4, false);
    animated.frames = 2;
    ASSERT_TRUE(hosttest::WriteGif(scratch.Path("animated.gif"), animated));
    GifSpec good = Image(40, 20, 4, false);
    ASSERT_TRUE(hosttest::WriteGif(scratch.Path("good.gif"), good));
    const std::string bytes = hosttest::ReadBytes(scratch.Path("good.gif"));
    hosttest::WriteBytes(scratch.Path("cut.gif"), bytes.substr(0, bytes.size() / 2));
    // Keeps the 6-byte signature, the 7-byte screen descriptor and the table of 4 x 3 bytes, then
    // adds the trailer: a complete GIF without an image.
    hosttest::WriteBytes(scratch.Path("screen-only.gif"), bytes.substr(0, 13 + 12) + ";");
    // One pixel of index 200 over a two-entry table: its data is coded with 8 bits a pixel.
    const char wild[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00" "\x00\x00\x00\xff\xff\xff"
                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x08\x04\x00\x91\x05\x04\x00;";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end; the - 1 drops the literal's own terminator.
    hosttest::WriteBytes(scratch.Path("wild.gif"), std::string(wild, sizeof wild - 1));
    // 'reason' is a piece of text that must occur in the reader's message, not the whole message.
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"animated.gif", Fault::Unsupported, "animated"},
        {"cut.gif", Fault::Unreadable, ""},
        {"screen-only.gif", Fault::Unreadable, "no image"},
        {"wild.gif", Fault::Unreadable, "beyond the colour table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read got;
        images::Problem problem;
        EXPECT_FALSE(ReadAll(scratch.Path(c.name), &got, &problem));
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_FALSE(problem.text.empty());
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }

    // Through the tool: an animation is exit 3, a still converts, GIF is never written.
    const std::vector<std::string> before = scratch.Files();
    hosttest::ToolRun run = hosttest::Fxhost({"apply", scratch.Path("animated.gif"), "-o", scratch.Path("a.png")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("animated"), std::string::npos) << run.err;
    run = hosttest::Fxhost({"apply", scratch.Path("good.gif"), "-o", scratch.Path("g.gif")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("write PNG"), std::string::npos) << run.err;
    // Neither refused run may leave an output file, not even a partial one.
    EXPECT_EQ(scratch.Files(), before);
    run = hosttest::Fxhost({"apply", scratch.Path("good.gif"), "-o", scratch.Path("g.png"), "--level", "40"});
    EXPECT_EQ(run.code, 0) << run.err;
    hosttest::Picture png;
    ASSERT_TRUE(hosttest::ReadPng(scratch.Path("g.png"), &png));
    std::vector<uint8_t> rows, alpha;
    Expect(good, false, &rows, &alpha);
    // The PNG samples are red, green, blue and the expected rows blue, green, red, so the index is
    // mirrored within each pixel: sample 3 is compared with row byte 5, sample 4 with 4 and sample
    // 5 with 3.
    for (size_t i = 0; i < png.samples.size(); ++i)
        EXPECT_EQ(png.samples[i], hosttest::ThresholdOracle(40, rows[i / 3 * 3 + 2 - i % 3])) << i;
}

}  // namespace
