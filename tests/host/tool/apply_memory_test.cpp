// A run over an image far taller than a few bands holds a few bands, by the
// pipeline's own accounting, and still gives every row right.
#include <gtest/gtest.h>

#include "apply.h"
#include "formats.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

// Writes a grey PNG of 'width' x 'height' whose values the oracle can recompute.
void WriteTallPng(const std::string& path, int width, int height) {
    images::ImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.dataType = FRM_DATATYPE_GREY;
    images::Problem problem;
    auto writer = images::CreateImage(path, images::FindFormat("png"), desc, nullptr, &problem);
    ASSERT_TRUE(writer) << problem.text;
    std::vector<unsigned char> row(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[x] = static_cast<unsigned char>(x * 4 + y);
        ASSERT_TRUE(writer->WriteRow(row.data()));
    }
    ASSERT_TRUE(writer->Finish());
}

// The tool itself: an image with four times the rows (48 MB more pixels)
// costs the process next to no more memory. Both images are taller than the
// bands that four threads keep in flight, so both fill that window.
TEST(ApplyMemory, TheToolsPeakMemoryDoesNotGrowWithHeight) {
    hosttest::Scratch scratch;
    const int width = 256;
    WriteTallPng(scratch.Path("short.png"), width, 64000);
    WriteTallPng(scratch.Path("tall.png"), width, 256000);
    // The grey result goes out two-level: a 1-bit PNG, and a TIFF in Group 4
    // strips coded on the band threads.
    for (const char* type : {"png", "tif"}) {
        SCOPED_TRACE(type);
        hosttest::ToolPeak small = hosttest::FxhostPeak(
            {"apply", scratch.Path("short.png"), "-o", scratch.Path(std::string("a.") + type), "-q", "--threads", "4"});
        hosttest::ToolPeak large = hosttest::FxhostPeak(
            {"apply", scratch.Path("tall.png"), "-o", scratch.Path(std::string("b.") + type), "-q", "--threads", "4"});
        ASSERT_EQ(small.code, 0);
        ASSERT_EQ(large.code, 0);
        EXPECT_LT(large.maxRssKb - small.maxRssKb, 8 * 1024)
            << small.maxRssKb << " kB, then " << large.maxRssKb << " kB";
    }
}

// Bands of about a megabyte, a few of them in flight: the image itself is
// 12.8 MB, and on four threads the run holds only a few of its bands.
TEST(ApplyMemory, ATallImageRunsInAFewBands) {
    hosttest::Scratch scratch;
    const int width = 64, height = 200000;
    const std::string in = scratch.Path("tall.png"), out = scratch.Path("tall-out.png");
    WriteTallPng(in, width, height);
    fxhost::EffectModule module;
    std::string error;
    ASSERT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    fxhost::ApplyJob job;
    job.input = in;
    job.output = out;
    job.params = "1 25";
    job.threads = 4;
    fxhost::ApplyOutcome outcome = fxhost::ApplyFile(module, job, nullptr);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    EXPECT_GT(outcome.source.peak, 0u);
    EXPECT_LE(outcome.source.peak, std::size_t{7} << 20);

    // Read back row by row: every value against the oracle.
    images::Problem problem;
    auto reader = images::OpenImage(out, &problem);
    ASSERT_TRUE(reader) << problem.text;
    ASSERT_EQ(reader->Desc().height, height);
    std::vector<unsigned char> row(width);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        ASSERT_TRUE(reader->ReadRow(row.data()));
        for (int x = 0; x < width; ++x)
            if (row[x] != hosttest::ThresholdOracle(25, static_cast<uint8_t>(x * 4 + y))) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
