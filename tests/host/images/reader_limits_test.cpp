// The user's limits on pixels a page and pages a file: every format refuses
// a file beyond them as unsupported, before its pixels are decoded, and
// reads one within them; fxhost sets them from --max-pixels and --max-pages.
#include <gtest/gtest.h>

#include <functional>

#include "image_file.h"
#include "reader_limits.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::Picture;

// A file of 'pages' pages of 12 x 8 pixels (one page where the format holds one).
struct Maker {
    const char* name;
    int pages;
    std::function<bool(const std::string&)> write;
};

std::vector<Maker> Makers() {
    const Picture rgb = hosttest::Pattern(12, 8, 3);
    // Frames that differ, so that the animation encoder keeps all three.
    std::vector<Picture> frames(3, rgb);
    for (size_t i = 1; i < frames.size(); ++i)
        for (uint8_t& v : frames[i].samples) v = static_cast<uint8_t>(v + 85 * i);
    hosttest::GifAnimation gif;
    gif.screenWidth = 12;
    gif.screenHeight = 8;
    gif.colours = {0, 0, 0, 255, 255, 255};
    for (int i = 0; i < 3; ++i) {
        hosttest::GifAnimation::Frame frame;
        frame.width = 12;
        frame.height = 8;
        frame.indices.assign(12 * 8, static_cast<uint8_t>(i % 2));
        gif.frames.push_back(frame);
    }
    hosttest::RawTiff tiff;
    tiff.width = 12;
    tiff.height = 8;
    tiff.data.assign(12 * 8, 0x80);
    return {
        {"PNG", 1, [rgb](const std::string& p) { return hosttest::WritePng(p, rgb); }},
        {"JPEG", 1, [rgb](const std::string& p) { return hosttest::WriteJpeg(p, rgb); }},
        {"PNM", 1, [rgb](const std::string& p) { return hosttest::WritePnm(p, rgb); }},
        {"GIF", 3, [gif](const std::string& p) { return hosttest::WriteGifAnimation(p, gif); }},
        {"WebP", 3, [frames](const std::string& p) { return hosttest::WriteAnimatedWebP(p, frames); }},
        {"WebP still", 1, [rgb](const std::string& p) { return hosttest::WriteWebP(p, rgb); }},
        {"TIFF", 3,
         [tiff](const std::string& p) {
             return hosttest::WriteRawTiff(p, {tiff, tiff, tiff});
         }},
    };
}

class ReaderLimits : public ::testing::Test {
protected:
    void TearDown() override { images::SetReaderLimits({}); }
    hosttest::Scratch scratch_;
};

TEST_F(ReaderLimits, EveryFormatRefusesAFileBeyondThemAndReadsOneWithin) {
    struct Case {
        uint64_t pixels;
        int pages;
        bool opens;
        const char* refusal;  // what the problem names when refused
    };
    for (const Maker& maker : Makers()) {
        SCOPED_TRACE(maker.name);
        const std::string path = scratch_.Path("limits");
        ASSERT_TRUE(maker.write(path));
        const Case cases[] = {
            {0, 0, true, ""},
            {12 * 8, maker.pages, true, ""},   // exactly at both limits
            {12 * 8 - 1, 0, false, "12 x 8"},  // one pixel too many
            {1, 0, false, "12 x 8"},
            {0, maker.pages + 1, true, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.pixels << " pixels, " << c.pages << " pages");
            images::SetReaderLimits({c.pixels, c.pages});
            images::Problem problem;
            std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &problem);
            EXPECT_EQ(reader != nullptr, c.opens) << problem.text;
            if (!c.opens) {
                EXPECT_EQ(problem.fault, images::Fault::Unsupported);
                EXPECT_NE(problem.text.find(c.refusal), std::string::npos) << problem.text;
            }
        }
        if (maker.pages > 1) {
            images::SetReaderLimits({0, maker.pages - 1});
            images::Problem problem;
            EXPECT_EQ(images::OpenImage(path, &problem), nullptr);
            EXPECT_EQ(problem.fault, images::Fault::Unsupported);
            EXPECT_NE(problem.text.find(std::to_string(maker.pages) + " pages"), std::string::npos) << problem.text;
        }
    }
}

TEST_F(ReaderLimits, AVastPageIsRefusedWithoutAllocatingIt) {
    // A GIF screen of 65535 x 65535 pixels in a file of a few dozen bytes:
    // beyond the limit it is refused for its size, not for the memory.
    hosttest::GifAnimation gif;
    gif.screenWidth = gif.screenHeight = 65535;
    gif.colours = {0, 0, 0, 255, 255, 255};
    hosttest::GifAnimation::Frame frame;
    frame.width = frame.height = 1;
    frame.indices = {1};
    gif.frames.push_back(frame);
    const std::string path = scratch_.Path("vast.gif");
    ASSERT_TRUE(hosttest::WriteGifAnimation(path, gif));
    images::SetReaderLimits({1 << 20, 0});
    images::Problem problem;
    EXPECT_EQ(images::OpenImage(path, &problem), nullptr);
    EXPECT_NE(problem.text.find("65535 x 65535"), std::string::npos) << problem.text;
}

TEST_F(ReaderLimits, AChunkClaimingMoreThanTheFileHoldsCostsNoMoreThanTheFile) {
    // A PNG of a few hundred bytes whose text chunk claims a gigabyte: the
    // reader once cleared a block of that size before finding the file cut.
    const std::string path = scratch_.Path("gigabyte-text.png");
    ASSERT_TRUE(hosttest::WritePng(path, hosttest::Pattern(4, 3, 3)));
    std::string png = hosttest::ReadBytes(path);
    const std::string text = std::string("\x3f\x00\x00\x0d", 4) + "tEXtComment" + std::string(200, 'x');
    png.insert(33, text);  // after the signature and the header chunk
    hosttest::WriteBytes(path, png);
    images::Problem problem;
    EXPECT_EQ(images::OpenImage(path, &problem), nullptr);
    EXPECT_EQ(problem.fault, images::Fault::Unreadable) << problem.text;
    hosttest::ToolPeak peak = hosttest::FxhostPeak({"info", path});
    EXPECT_EQ(peak.code, 2);
    EXPECT_LT(peak.maxRssKb, 200 * 1024) << "a 1 GB chunk claim must not be allocated";
}

TEST_F(ReaderLimits, FxhostSetsThemFromItsOptions) {
    const std::string in = scratch_.Path("in.png");
    ASSERT_TRUE(hosttest::WritePng(in, hosttest::Pattern(12, 8, 3)));
    hosttest::ToolRun run = hosttest::Fxhost({"info", in, "--max-pixels", "95"});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("limit of 95 pixels"), std::string::npos) << run.err;
    run = hosttest::Fxhost({"apply", in, "-o", scratch_.Path("out.png"), "--max-pixels", "96", "--max-pages", "1"});
    EXPECT_EQ(run.code, 0) << run.err;
    run = hosttest::Fxhost({"apply", in, "-o", scratch_.Path("out.png"), "--max-pixels", "0"});
    EXPECT_EQ(run.code, 1) << "0 is no limit a user can ask for";
}

}  // namespace
