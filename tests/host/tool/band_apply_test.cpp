// One image on several threads: for every format and colour model, odd
// heights, one row and images shorter than a band, every band size and
// thread count gives the pixels of the same run on one thread in one band.
// The tsan preset runs this.
#include <gtest/gtest.h>

#include <filesystem>

#include "apply.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

fxhost::EffectModule& Module() {
    // Loaded for the rest of the process, as in the tool (see concurrent_apply_test.cpp).
    static fxhost::EffectModule& module = *new fxhost::EffectModule;
    std::string error;
    if (module.handle == nullptr) {
        EXPECT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    }
    return module;
}

// Every row of an image as the tool's own reader gives it, or "" when unreadable.
std::string Pixels(const std::string& path) {
    images::Problem problem;
    auto reader = images::OpenImage(path, &problem);
    if (!reader) return "";
    const images::ImageDesc& d = reader->Desc();
    std::string all;
    std::vector<unsigned char> row(static_cast<std::size_t>(d.width) * images::ColourSamples(d.dataType));
    for (int y = 0; y < d.height; ++y) {
        if (!reader->ReadRow(row.data())) return "";
        all.append(row.begin(), row.end());
    }
    return all;
}

fxhost::ApplyOutcome ApplyWith(const std::string& in, const std::string& out, int threads, int bandRows) {
    fxhost::ApplyJob job{in, out, "0 40 55 70 35"};
    job.threads = threads;
    job.bandRows = bandRows;
    return fxhost::ApplyFile(Module(), job, nullptr);
}

TEST(BandApply, EveryBandSplitAndThreadCountGivesTheSinglePassPixels) {
    hosttest::Scratch scratch;
    struct Input {
        const char* name;
        int width, height, channels;
    } inputs[] = {
        {"grey.pgm", 41, 37, 1},
        {"rgb.ppm", 19, 1, 3},
        {"rgb.png", 23, 37, 3},
        {"ga.png", 17, 5, 2},
        {"cmyk.tif", 29, 37, 4},
        {"rgb-tiles.tif", 40, 37, 3},
        {"rgba.tif", 13, 21, 4},
        {"grey-deflate.tif", 300, 37, 1},
        {"rgb.jpg", 35, 37, 3},
        {"grey.jpg", 16, 1, 1},
        {"rgb-intervals.jpg", 301, 97, 3},
    };
    for (const Input& i : inputs) {
        const std::string in = scratch.Path(i.name);
        const std::string name = i.name;
        hosttest::Picture p = hosttest::Pattern(i.width, i.height, i.channels);
        bool made = false;
        if (name == "grey.pgm" || name == "rgb.ppm")
            made = hosttest::WritePnm(in, p);
        else if (name == "rgb.png" || name == "ga.png")
            made = hosttest::WritePng(in, p);
        else if (name == "cmyk.tif")
            made = hosttest::WriteTiff(in, p, 5, false);
        else if (name == "rgb-tiles.tif")
            made = hosttest::WriteTiff(in, p, 1, true);
        else if (name == "rgba.tif")
            made = hosttest::WriteTiff(in, p, 5, false, /*alpha=*/true);
        else if (name == "grey-deflate.tif")
            made = hosttest::WriteTiff(in, p, 8, false);
        else
            made = hosttest::WriteJpeg(in, p);
        ASSERT_TRUE(made) << name;

        const std::string reference = scratch.Path("one-" + name);
        fxhost::ApplyOutcome alone = ApplyWith(in, reference, 1, 1 << 20);
        ASSERT_EQ(alone.exitCode, 0) << name << ": " << alone.error;
        const std::string expected = Pixels(reference);
        ASSERT_FALSE(expected.empty()) << name;
        for (int threads : {1, 2, 5, 16}) {
            for (int bandRows : {0, 1, 2, 7, 64}) {
                const std::string out =
                    scratch.Path(std::to_string(threads) + "-" + std::to_string(bandRows) + "-" + name);
                fxhost::ApplyOutcome outcome = ApplyWith(in, out, threads, bandRows);
                ASSERT_EQ(outcome.exitCode, 0)
                    << name << " threads " << threads << " band " << bandRows << ": " << outcome.error;
                EXPECT_EQ(Pixels(out), expected) << name << " threads " << threads << " band " << bandRows;
                std::filesystem::remove(out);
            }
        }
    }
}

// A corrupt strip far down a TIFF: every thread count reports what one
// thread reports, and no output or temporary file is left.
TEST(BandApply, ACorruptStripStopsEveryBand) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.tif");
    ASSERT_TRUE(hosttest::WriteTiff(in, hosttest::Pattern(64, 300, 3), 8, false));
    std::string bytes = hosttest::ReadBytes(in);
    // Deflate strips of 7 rows follow the header: spoil the bytes of one in
    // the middle of the file.
    for (std::size_t k = bytes.size() / 2; k < bytes.size() / 2 + 64; ++k) bytes[k] = static_cast<char>(0xA5 ^ k);
    hosttest::WriteBytes(in, bytes);
    std::string firstError;
    for (int threads : {1, 3, 16}) {
        std::filesystem::create_directory(scratch.Path(std::to_string(threads)));
        const std::string out = scratch.Path(std::to_string(threads) + "/out.tif");
        fxhost::ApplyOutcome outcome = ApplyWith(in, out, threads, 7);
        EXPECT_EQ(outcome.exitCode, 2) << threads;
        if (threads == 1) firstError = outcome.error;
        EXPECT_EQ(outcome.error, firstError) << threads;
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path(std::to_string(threads)))) << threads;
    }
}

// --compression-level: level 0 stores, level 9 packs; the pixels are the same.
TEST(BandApply, CompressionLevelChangesTheSizeNotThePixels) {
    hosttest::Scratch scratch;
    for (const char* name : {"in.png", "in.tif"}) {
        const std::string in = scratch.Path(name);
        const hosttest::Picture p = hosttest::Pattern(300, 120, 3);
        ASSERT_TRUE(std::string(name) == "in.png" ? hosttest::WritePng(in, p) : hosttest::WriteTiff(in, p, 8, false));
        std::string pixels[2];
        std::uintmax_t sizes[2];
        for (int k = 0; k < 2; ++k) {
            const std::string out = scratch.Path(std::to_string(k) + name);
            fxhost::ApplyJob job{in, out, "0 40 55 70 35"};
            job.threads = 4;
            job.options.compressionLevel = k == 0 ? 0 : 9;
            ASSERT_EQ(fxhost::ApplyFile(Module(), job, nullptr).exitCode, 0) << name;
            pixels[k] = Pixels(out);
            sizes[k] = std::filesystem::file_size(out);
        }
        EXPECT_FALSE(pixels[0].empty()) << name;
        EXPECT_EQ(pixels[0], pixels[1]) << name;
        EXPECT_GT(sizes[0], 3 * sizes[1]) << name;
    }
}

// PNG written in pieces compressed apart: the test library (which checks
// every chunk's CRC and the stream's Adler-32) reads each split and thread
// count as the one-band file, for two-level rows and for copied ones.
TEST(BandApply, PngPiecesMakeOneValidStream) {
    hosttest::Scratch scratch;
    for (int channels : {1, 3}) {
        const std::string in = scratch.Path("in.png");
        ASSERT_TRUE(hosttest::WritePng(in, hosttest::Pattern(301, 97, channels)));
        for (const char* params : {"0 40 55 70 35", "0 101 101 101 101"}) {
            hosttest::Picture reference;
            for (int threads : {1, 4, 16}) {
                for (int bandRows : {1 << 20, 1, 3, 64}) {
                    const std::string out = scratch.Path("out.png");
                    fxhost::ApplyJob job{in, out, params};
                    job.threads = threads;
                    job.bandRows = bandRows;
                    ASSERT_EQ(fxhost::ApplyFile(Module(), job, nullptr).exitCode, 0);
                    hosttest::Picture got;
                    ASSERT_TRUE(hosttest::ReadPng(out, &got))
                        << channels << " " << params << " threads " << threads << " band " << bandRows;
                    if (reference.samples.empty()) reference = got;
                    EXPECT_EQ(got.samples, reference.samples)
                        << channels << " " << params << " threads " << threads << " band " << bandRows;
                }
            }
        }
    }
}

// A stop in one band while later bands wait on it to compress their own
// (PNG pieces need the data before them): every thread count stops cleanly.
TEST(BandApply, AStoppedBandStopsTheBandsWaitingOnIt) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.ppm");
    ASSERT_TRUE(hosttest::WritePnm(in, hosttest::Pattern(64, 300, 3)));
    for (int threads : {1, 3, 16}) {
        std::filesystem::create_directory(scratch.Path(std::to_string(threads)));
        fxhost::ApplyJob job{in, scratch.Path(std::to_string(threads) + "/out.png"), "0 40 55 70 35", 151};
        job.threads = threads;
        job.bandRows = 5;
        EXPECT_EQ(fxhost::ApplyFile(Module(), job, nullptr).exitCode, 4) << threads;
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path(std::to_string(threads)))) << threads;
    }
}

}  // namespace
