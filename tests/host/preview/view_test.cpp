// The preview's view: its size, the area-averaged reduction of known
// charts, and the 1:1 tile cache against the file's own pixels.
#include <gtest/gtest.h>

#include "host/scratch.h"
#include "host/test_images.h"
#include "tile_cache.h"
#include "view_image.h"

namespace {

using namespace hosttest;

// Drives the preview code with small synthetic images whose correct result can be computed in the
// test itself. Pictures are built in memory, written as PNG into a per-test scratch folder, and
// read back through ReadView or TileCache, so decoding and scaling are checked together. Expected
// pixels come from the in-memory picture and not from a stored reference file. The tests share no
// state, so they can run in any order.
TEST(PreviewView, SizeFitsTheBoxAndThePixelLimitKeepingTheAspect) {
    struct Case {
        int width, height, maxWidth, maxHeight;
        long long maxPixels;
        int viewWidth, viewHeight;
    } cases[] = {
        {100, 50, 800, 600, 1 << 22, 100, 50},            // small: as it is
        {4000, 2000, 800, 600, 1 << 22, 800, 400},        // wider than the box
        {2000, 4000, 800, 600, 1 << 22, 300, 600},        // taller
        {10000, 10000, 4000, 4000, 4000000, 2000, 2000},  // the pixel limit
        {100000, 1, 800, 600, 1 << 22, 800, 1},           // a side never drops below 1
    };
    // With 4000 x 2000 in an 800 x 600 box the width decides: the scale is 0.2, giving 800 x 400.
    // For 10000 x 10000 the box alone would allow 4000 x 4000, but 16 million pixels exceed the
    // limit of 4 million, hence 2000 x 2000.
    for (const Case& c : cases) {
        int w = 0, h = 0;
        preview::ViewSize(c.width, c.height, c.maxWidth, c.maxHeight, c.maxPixels, &w, &h);
        EXPECT_EQ(w, c.viewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.viewHeight) << c.width << "x" << c.height;
    }
}

// A grey chart of 10 x 7 fitted into 3 x 3 becomes 3 x 2: output columns gather source
// columns 0-3, 4-6 and 7-9, output rows 0-3 and 4-6.
TEST(PreviewView, ReductionIsTheRoundedMeanOfEachSourceBlock) {
    Scratch scratch;
    Picture chart;
    chart.width = 10;
    chart.height = 7;
    chart.channels = 1;
    // The largest sample is 9 * 20 + 6 * 5 = 210, so the cast to a byte loses nothing and block
    // means stay exact.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) chart.samples.push_back(static_cast<uint8_t>(x * 20 + y * 5));
    ASSERT_TRUE(WritePng(scratch.Path("chart.png"), chart));
    preview::View view;
    images::Problem problem;
    ASSERT_TRUE(preview::ReadView(scratch.Path("chart.png"), 3, 3, 1 << 22, &view, &problem)) << problem.text;
    ASSERT_EQ(view.pixels.width, 3);
    ASSERT_EQ(view.pixels.height, 2);
    EXPECT_EQ(view.imageWidth, 10);
    EXPECT_EQ(view.imageHeight, 7);
    const int columns[3][2] = {{0, 3}, {4, 6}, {7, 9}};
    const int rows[2][2] = {{0, 3}, {4, 6}};
    for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 3; ++ox) {
            // Adding half the count before dividing rounds halves up. The first block has 16
            // samples with sum 600, a mean of 37.5, and (600 + 8) / 16 gives 38.
            int sum = 0, count = 0;
            for (int y = rows[oy][0]; y <= rows[oy][1]; ++y)
                for (int x = columns[ox][0]; x <= columns[ox][1]; ++x, ++count) sum += chart.At(x, y, 0);
            EXPECT_EQ(view.pixels.Row(oy)[ox], (sum + count / 2) / count) << ox << "," << oy;
        }
}

TEST(PreviewView, ColourChannelsAreAveragedApartInFrameOrder) {
    Scratch scratch;
    Picture rgb;
    rgb.width = 4;
    rgb.height = 2;
    rgb.channels = 3;
    // Left half pure red, right half pure blue.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (uint8_t v : {uint8_t(x < 2 ? 255 : 0), uint8_t(0), uint8_t(x < 2 ? 0 : 255)}) rgb.samples.push_back(v);
    ASSERT_TRUE(WritePng(scratch.Path("rgb.png"), rgb));
    preview::View view;
    images::Problem problem;
    // Halving 4 x 2 to 2 x 1 makes each output pixel the mean of a 2 x 2 block of one colour, so 0
    // and 255 must come through unmixed.
    ASSERT_TRUE(preview::ReadView(scratch.Path("rgb.png"), 2, 1, 1 << 22, &view, &problem));
    // Two pixels of three bytes make 6, which also requires that rows carry no padding.
    ASSERT_EQ(view.pixels.bytes.size(), 6u);
    // Rows are stored blue, green, red.
    EXPECT_EQ(view.pixels.bytes, (std::vector<unsigned char>{0, 0, 255, 255, 0, 0}));
}

TEST(PreviewView, ACutFileFailsWithTheReadersReason) {
    Scratch scratch;
    ASSERT_TRUE(WritePng(scratch.Path("in.png"), Pattern(64, 64, 3)));
    std::string bytes = ReadBytes(scratch.Path("in.png"));
    // The front half keeps the place where a PNG has its signature and header, so the file still
    // starts like one and runs out later.
    WriteBytes(scratch.Path("in.png"), bytes.substr(0, bytes.size() / 2));
    preview::View view;
    images::Problem problem;
    EXPECT_FALSE(preview::ReadView(scratch.Path("in.png"), 10, 10, 1 << 22, &view, &problem));
    EXPECT_EQ(problem.fault, images::Fault::Unreadable);
    EXPECT_FALSE(problem.text.empty());
}

TEST(PreviewTileCache, RegionsAreTheFilesPixelsWithinTheBudget) {
    Scratch scratch;
    Picture p = Pattern(700, 600, 1);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.At(x, y, 0) = static_cast<uint8_t>(x * 3 + y * 11);
    ASSERT_TRUE(WritePng(scratch.Path("in.png"), p));
    const std::size_t tile = preview::TileCache::kTileSide * preview::TileCache::kTileSide;
    // One grey sample takes one byte, so the budget of 4 * tile bytes holds four full tiles.
    preview::TileCache cache(scratch.Path("in.png"), 700, 600, FRM_DATATYPE_GREY, 4 * tile);
    struct Region {
        int x, y, width, height;
    } regions[] = {{0, 0, 10, 10}, {250, 250, 20, 20}, {500, 400, 200, 200}, {0, 0, 700, 600}, {3, 5, 1, 1}};
    images::Problem problem;
    for (const Region& r : regions) {
        preview::Pixels out;
        ASSERT_TRUE(cache.Read(r.x, r.y, r.width, r.height, &out, &problem)) << problem.text;
        ASSERT_EQ(out.width, r.width);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                ASSERT_EQ(out.Row(y)[x], p.At(r.x + x, r.y + y, 0)) << r.x + x << "," << r.y + y;
        // Only the whole image is larger than the budget, and then only it is held.
        EXPECT_LE(cache.HeldBytes(), std::max<std::size_t>(4 * tile, 700 * 600));
    }
    // At most 420000 bytes, the size of the whole image, may remain after the last region.
    EXPECT_LT(cache.HeldBytes(), 700u * 600u + 1);
    // The loop ended with the same one-pixel region at 3, 5, so its tile must still be held and
    // the count of file reads must not move.
    const int reads = cache.FileReads();
    preview::Pixels again;
    ASSERT_TRUE(cache.Read(3, 5, 1, 1, &again, &problem));
    EXPECT_EQ(cache.FileReads(), reads) << "a held tile is not read again";
    // Columns 690 to 709 would be needed, but the image ends at 699; the read must fail and not
    // return a clipped region.
    EXPECT_FALSE(cache.Read(690, 0, 20, 1, &again, &problem)) << "outside the image";
}

}  // namespace
