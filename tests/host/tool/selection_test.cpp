// Part of an image and a colour image made grey: --region, --mask and
// --to-grey, each against a one-line oracle over every pixel, in bands of a
// few rows so that a region and a mask cross band edges, and in every
// lossless type this build writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "apply.h"
#include "formats.h"
#include "grey_reader.h"
#include "mask_blend.h"
#include "region.h"
#include "host/decode_image.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::Fxhost;
using hosttest::Picture;
using hosttest::ToolRun;

// The module, loaded for one test and unloaded with it.
struct LoadedModule {
    fxhost::EffectModule module;
    LoadedModule() {
        std::string error;
        EXPECT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    }
};

// Reads a whole image through the tool's own codecs, in file order.
Picture ReadBack(const std::string& path) {
    hosttest::DecodedPage page;
    EXPECT_TRUE(hosttest::DecodeImage(path, &page)) << path;
    Picture p;
    p.width = page.desc.width;
    p.height = page.desc.height;
    p.channels = images::ColourSamples(page.desc.dataType);
    for (size_t i = 0; i + p.channels <= page.rows.size(); i += p.channels)
        for (int c = 0; c < p.channels; ++c)  // frame RGB rows are blue, green, red
            p.samples.push_back(page.rows[i + (p.channels == 3 ? 2 - c : c)]);
    return p;
}

fxhost::ApplyOutcome Apply(const LoadedModule& loaded, const std::string& in, const std::string& out,
                           const std::string& params, fxhost::ApplyJob job) {
    job.input = in;
    job.output = out;
    job.params = params;
    job.bandRows = 3;  // bands of three rows: edges everywhere
    job.threads = 3;
    return fxhost::ApplyFile(loaded.module, job, nullptr);
}

TEST(Selection, RegionsParseAndClip) {
    const struct {
        const char* text;
        bool ok;
        fxhost::Region region;
    } cases[] = {
        {"200x100+10+20", true, {200, 100, 10, 20}},
        {"5X7", true, {5, 7, 0, 0}},
        {"5x7-3+0", true, {5, 7, -3, 0}},
        {"0x7", false, {}},
        {"5x", false, {}},
        {"5x7+1", false, {}},
        {"5x7+1+2+3", false, {}},
        {"1234567890x2", false, {}},
        {"", false, {}},
        {"ax7", false, {}},
    };
    for (const auto& c : cases) {
        fxhost::Region r;
        std::string error;
        EXPECT_EQ(fxhost::ParseRegion(c.text, &r, &error), c.ok) << c.text;
        if (c.ok)
            EXPECT_TRUE(r.width == c.region.width && r.height == c.region.height && r.x == c.region.x &&
                        r.y == c.region.y)
                << c.text;
        else
            EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
    }
    fxhost::PixelRect clipped = fxhost::ClipRegion({10, 10, -3, 5}, 8, 12);
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.top, 5);
    EXPECT_EQ(clipped.right, 6);
    EXPECT_EQ(clipped.bottom, 11);
    EXPECT_TRUE(fxhost::ClipRegion({4, 4, 8, 0}, 8, 12).Empty());
    EXPECT_TRUE(fxhost::ClipRegion({4, 4, 0, -4}, 8, 12).Empty());
}

// The luma of every (red, green, blue) against its formula, and the blend
// of every input and result value by every mask value at the two ends.
TEST(Selection, LumaAndBlendFollowTheirFormulas) {
    for (unsigned r = 0; r < 256; r += 5)
        for (unsigned g = 0; g < 256; g += 3)
            for (unsigned b = 0; b < 256; b += 7) {
                const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
                ASSERT_NEAR(images::Luma601(r, g, b), luma, 0.5 + 1e-9) << r << " " << g << " " << b;
            }
    EXPECT_EQ(images::Luma601(255, 255, 255), 255);
    for (int m : {0, 1, 128, 254, 255})
        for (int in = 0; in < 256; in += 17) {
            unsigned char input = static_cast<unsigned char>(in), mask = static_cast<unsigned char>(m);
            unsigned char result[2] = {0, 255};
            unsigned char inputs[2] = {input, input};
            unsigned char masks[2] = {mask, mask};
            fxhost::BlendRow(inputs, masks, result, 2, 1);
            EXPECT_EQ(result[0], (in * (255 - m) + 127) / 255) << in << " by " << m;
            EXPECT_EQ(result[1], (in * (255 - m) + 255 * m + 127) / 255) << in << " by " << m;
        }
}

// Inside the region each channel is thresholded, outside it every sample is
// the input's, in each lossless type.
TEST(Selection, ARegionIsThresholdedAndTheRestCopied) {
    LoadedModule loaded;
    hosttest::Scratch scratch;
    Picture p = hosttest::Pattern(41, 23, 3);
    const std::string in = scratch.Path("in.ppm");
    ASSERT_TRUE(hosttest::WritePnm(in, p));
    const std::string region = "17x9+5+4";
    for (const char* ext : {"ppm", "png", "tif", "bmp", "webp"}) {
        SCOPED_TRACE(ext);
        if (!images::FormatForName(ext) || !images::FormatForName(ext)->Available()) continue;
        const std::string out = scratch.Path(std::string("out.") + ext);
        fxhost::ApplyJob job;
        job.options.region = region;
        fxhost::ApplyOutcome outcome = Apply(loaded, in, out, "0 30 50 70 0", job);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
        Picture got = ReadBack(out);
        ASSERT_EQ(got.samples.size(), p.samples.size());
        const int levels[3] = {30, 50, 70};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const bool inside = x >= 5 && x < 22 && y >= 4 && y < 13;
                    const uint8_t want = inside ? hosttest::ThresholdOracle(levels[c], p.At(x, y, c)) : p.At(x, y, c);
                    ASSERT_EQ(got.At(x, y, c), want) << "x " << x << " y " << y << " channel " << c;
                }
    }
}

// Where the mask is 0 the input stays, where 255 the result is taken, and
// in between the two are blended; with --to-grey the image is the luma's.
TEST(Selection, AMaskBlendsInputAndResultAndToGreyThresholdsTheLuma) {
    LoadedModule loaded;
    hosttest::Scratch scratch;
    Picture p = hosttest::Pattern(37, 19, 3);
    Picture mask = hosttest::Pattern(37, 19, 1);
    for (int i = 0; i < 37 * 19; ++i) mask.samples[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : mask.samples[i];
    const std::string in = scratch.Path("in.png"), maskPath = scratch.Path("mask.pgm");
    ASSERT_TRUE(hosttest::WritePng(in, p));
    ASSERT_TRUE(hosttest::WritePnm(maskPath, mask));
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "to grey" : "colour");
        fxhost::ApplyJob job;
        job.options.mask = maskPath;
        job.options.toGrey = grey;
        const std::string out = scratch.Path(grey ? "grey.png" : "colour.png");
        fxhost::ApplyOutcome outcome = Apply(loaded, in, out, "1 40 40 40 40", job);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
        Picture got = ReadBack(out);
        ASSERT_EQ(got.channels, grey ? 1 : 3);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < got.channels; ++c) {
                    const int m = mask.At(x, y, 0);
                    const int v = grey ? images::Luma601(p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2)) : p.At(x, y, c);
                    const int result = hosttest::ThresholdOracle(40, static_cast<uint8_t>(v));
                    ASSERT_EQ(got.At(x, y, c), (v * (255 - m) + result * m + 127) / 255) << "x " << x << " y " << y;
                }
    }
}

// --auto looks only where the effect goes: inside the region, and as much
// as the mask lets it. Outside lies a dark field that would pull the
// cut-off down; inside, two clusters at 100 and 200.
TEST(Selection, AutoLevelsComeFromTheRegionOrTheMaskOnly) {
    LoadedModule loaded;
    hosttest::Scratch scratch;
    Picture p = hosttest::Pattern(40, 40, 1), mask = hosttest::Pattern(40, 40, 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            p.At(x, y, 0) = inside ? ((x + y) % 2 ? 100 : 200) : static_cast<uint8_t>((x * y) % 40);
            mask.At(x, y, 0) = inside ? 255 : 0;
        }
    const std::string in = scratch.Path("in.pgm"), maskPath = scratch.Path("mask.pgm");
    ASSERT_TRUE(hosttest::WritePnm(in, p));
    ASSERT_TRUE(hosttest::WritePnm(maskPath, mask));
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "region" : "mask");
        fxhost::ApplyJob job;
        job.options.autoLevels = true;
        if (way == 0)
            job.options.region = "20x20+10+10";
        else
            job.options.mask = maskPath;
        fxhost::ApplyOutcome outcome = Apply(loaded, in, scratch.Path("out.pgm"), "", job);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
        const size_t at = outcome.autoReport.find("cut-off ");
        ASSERT_NE(at, std::string::npos) << outcome.autoReport;
        const int cut = std::stoi(outcome.autoReport.substr(at + 8));
        EXPECT_GT(cut, 100) << outcome.autoReport;
        EXPECT_LE(cut, 200) << outcome.autoReport;
    }
}

// A deep image's samples through the tool's own reader, at 16 bits, page after page.
std::vector<uint16_t> ReadDeep(const std::string& path) {
    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &problem);
    EXPECT_TRUE(reader) << path << ": " << problem.text;
    std::vector<uint16_t> all;
    if (!reader) return all;
    do {
        const images::ImageDesc& desc = reader->Desc();
        const size_t samples = static_cast<size_t>(desc.width) * images::ColourSamples(desc.dataType);
        std::vector<unsigned char> row(samples);
        std::vector<uint16_t> deep(samples);
        for (int y = 0; y < desc.height; ++y) {
            EXPECT_TRUE(reader->ReadRowDeep(row.data(), deep.data())) << reader->Error().text;
            all.insert(all.end(), deep.begin(), deep.end());
        }
    } while (reader->NextPage());
    return all;
}

// Outside the region and under a mask of 0 a 16-bit input keeps every bit;
// between 0 and 255 the blend is made at 16 bits. Each deep type and kind
// the tool reads, its samples anything but multiples of 257.
TEST(Selection, DeepSamplesOutsideTheRegionOrUnderAZeroMaskKeepEveryBit) {
    LoadedModule loaded;
    hosttest::Scratch scratch;
    const int width = 19, height = 11;
    const struct {
        const char* name;  // the file's name, which says its type
        int channels;
        int maxval;
        int pages;
    } kinds[] = {
        {"grey.png", 1, 65535, 1}, {"rgb.png", 3, 65535, 1},  {"grey.pgm", 1, 65535, 1},
        {"rgb.ppm", 3, 65535, 1},  {"grey.pam", 1, 65535, 1}, {"rgb1000.ppm", 3, 1000, 1},
        {"grey.tif", 1, 65535, 1}, {"rgb.tif", 3, 65535, 1},  {"pages.tif", 3, 65535, 2},
    };
    // The mask: 0 on the left third, 255 on the right third, every other value between.
    Picture mask = hosttest::Pattern(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.At(x, y, 0) = x < 6 ? 0 : x >= 13 ? 255 : mask.At(x, y, 0);
    const std::string maskPath = scratch.Path("mask.pgm");
    ASSERT_TRUE(hosttest::WritePnm(maskPath, mask));
    const struct {
        const char* what;
        bool region, mask;
    } selections[] = {{"region", true, false}, {"mask", false, true}, {"region and mask", true, true}};
    const fxhost::Region region{7, 5, 3, 2};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Samples in file order, frame order for the tool's rows is the reverse for RGB.
        const size_t perPage = static_cast<size_t>(width) * height * kind.channels;
        std::vector<uint16_t> samples(perPage * kind.pages);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint16_t>((i * 40503u + 12345u) % (static_cast<unsigned>(kind.maxval) + 1));
        const std::string in = scratch.Path(kind.name);
        const std::string name = kind.name;
        if (name.find(".png") != std::string::npos) {
            hosttest::DeepPicture deep{width, height, kind.channels, 65535, "", "", samples};
            ASSERT_TRUE(hosttest::WritePng16(in, deep));
        } else if (name.find(".tif") != std::string::npos) {
            std::vector<hosttest::RawTiff> pages(kind.pages);
            for (int page = 0; page < kind.pages; ++page) {
                hosttest::RawTiff& t = pages[page];
                t.width = width, t.height = height, t.bits = 16, t.samples = kind.channels;
                t.photometric = kind.channels == 3 ? 2 : 1;
                t.data.resize(perPage * 2);
                std::memcpy(t.data.data(), samples.data() + perPage * page, perPage * 2);
            }
            ASSERT_TRUE(hosttest::WriteRawTiff(in, pages));
        } else {
            const bool pam = name.find(".pam") != std::string::npos;
            hosttest::DeepPicture deep{width,
                                       height,
                                       kind.channels,
                                       kind.maxval,
                                       pam ? "P7" : kind.channels == 3 ? "P6" : "P5",
                                       pam ? "GRAYSCALE" : "",
                                       samples};
            hosttest::WriteBytes(in, hosttest::EncodePnm(deep));
        }
        // The input as the tool's rows see it, at 16 bits, frame order.
        const std::vector<uint16_t> input = ReadDeep(in);
        ASSERT_EQ(input.size(), samples.size());
        for (const auto& selection : selections) {
            SCOPED_TRACE(selection.what);
            if (selection.mask && kind.pages > 1) continue;  // a mask takes one page
            fxhost::ApplyJob job;
            if (selection.region) job.options.region = "7x5+3+2";
            if (selection.mask) job.options.mask = maskPath;
            const std::string out = scratch.Path(std::string("out-") + kind.name);
            fxhost::ApplyOutcome outcome = Apply(loaded, in, out, "1 40 40 40 40", job);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
            const std::vector<uint16_t> got = ReadDeep(out);
            ASSERT_EQ(got.size(), input.size());
            for (size_t i = 0; i < got.size(); ++i) {
                const size_t pixel = (i % perPage) / kind.channels;
                const int x = static_cast<int>(pixel % width), y = static_cast<int>(pixel / width);
                const bool inside =
                    !selection.region || (x >= 3 && x < 3 + region.width && y >= 2 && y < 2 + region.height);
                const uint32_t m = !inside ? 0 : selection.mask ? mask.At(x, y, 0) : 255;
                const uint32_t result = images::To16Bit(hosttest::ThresholdOracle(40, images::To8Bit(input[i])));
                uint32_t want = (input[i] * (255 - m) + result * m + 127) / 255;
                if (kind.maxval != 65535) {  // the file holds the blend at its own maxval
                    const uint32_t stored = (want * kind.maxval + 32767) / 65535;
                    want = (stored * 65535 + kind.maxval / 2) / kind.maxval;
                }
                ASSERT_EQ(got[i], want) << "page " << i / perPage + 1 << " x " << x << " y " << y << " mask " << m;
            }
        }
    }
}

// Through the tool: each request that does not fit fails in one line.
TEST(Selection, RequestsThatDoNotFitAreRefused) {
    hosttest::Scratch scratch;
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("rgb.ppm"), hosttest::Pattern(8, 6, 3)));
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("small.pgm"), hosttest::Pattern(4, 6, 1)));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("cmyk.tif"), hosttest::Pattern(8, 6, 4), 1, false));
    // Two pages, the second too small for a region that fits the first.
    std::vector<hosttest::RawTiff> pages(2);
    for (int i = 0; i < 2; ++i) {
        pages[i].width = pages[i].height = i == 0 ? 8 : 4;
        pages[i].data.assign(static_cast<size_t>(pages[i].width) * pages[i].height, 100);
    }
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("pages.tif"), pages));
    const std::string out = scratch.Path("out.tif");
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{scratch.Path("rgb.ppm"), "--to-grey", "--red", "40"}, "which --to-grey makes a grey image"},
        {{scratch.Path("pages.tif"), "--region", "2x2+5+0"}, "the region lies outside"},
        {{scratch.Path("pages.tif"), "--region", "2x2+5+0"}, "(page 2) (4x4)"},
        {{scratch.Path("rgb.ppm"), "--region", "3x3+8+0"}, "the region lies outside"},
        {{scratch.Path("rgb.ppm"), "--region", "3x3+"}, "--region \"3x3+\""},
        {{scratch.Path("rgb.ppm"), "--mask", scratch.Path("rgb.ppm")}, "must be a grey image of 8x6"},
        {{scratch.Path("rgb.ppm"), "--mask", scratch.Path("small.pgm")}, "must be a grey image of 8x6"},
        {{scratch.Path("cmyk.tif"), "--to-grey"}, "--to-grey does not fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> args = {"apply", "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = Fxhost(args);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_EQ(run.err.rfind("fxhost: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    ToolRun missing = Fxhost({"apply", "-o", out, scratch.Path("rgb.ppm"), "--mask", scratch.Path("none.pgm")});
    EXPECT_EQ(missing.code, 2) << missing.err;
    ToolRun grey = Fxhost({"apply", "-o", scratch.Path("g.pgm"), scratch.Path("rgb.ppm"), "--to-grey", "--auto"});
    EXPECT_EQ(grey.code, 0) << grey.err;
    EXPECT_NE(grey.out.find("auto levels grey "), std::string::npos) << grey.out;
}

}  // namespace
