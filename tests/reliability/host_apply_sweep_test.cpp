// Every GlobalAlloc of the host tool's apply, failed in turn: fxhost's run
// over a file ends with the module's failure (exit code 6), writes no output
// and no temporary file, and leaves its input as it was.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "alloc_sweep.h"
#include "apply.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

// Each name picks both the input file and the branch that builds it. A pass writes that input,
// remembers its bytes, then hands SweepAllocations a sequence made of one ApplyFile call, so every
// allocation of that single run is failed in turn.
TEST(HostApplySweep, EveryFormatsRun) {
    fxhost::EffectModule module;
    std::string error;
    // The module is loaded once, ahead of every sweep, so the block and GDI object counts a sweep
    // starts from already include whatever loading left allocated.
    ASSERT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    for (const char* name : {"in.pgm", "in.png", "in.tif", "in.jpg", "in.pam", "in16.png", "in16.pgm", "in.pbm",
                             "in.bmp", "in.webp", "in.gif", "in-pages.tif", "in-anim.gif", "in-anim.webp"}) {
        SCOPED_TRACE(name);
        // A new scratch for each format lets the failure branch expect the input to be the only
        // file there.
        hosttest::Scratch scratch;
        // GIF is read only: its result goes to PNG; the pages of an
        // animation go to a TIFF.
        const std::string type = name;
        // substr(2) drops the leading "in" and keeps the rest, so "in16.png" becomes "out16.png"
        // and "in-pages.tif" becomes "out-pages.tif".
        const std::string outName = type == "in.gif"                                  ? "out.png"
                                    : type == "in-anim.gif" || type == "in-anim.webp" ? "out.tif"
                                                                                      : "out" + type.substr(2);
        const std::string in = scratch.Path(name), out = scratch.Path(outName);
        const hosttest::Picture picture = hosttest::Pattern(40, 8, 3);
        const hosttest::Picture grey = hosttest::Pattern(40, 8, 1);
        // Deep and PAM inputs: RGB with alpha at 16 bits, grey at maxval 1000, black and white.
        hosttest::DeepPicture deep{40, 8, 4, 65535, "P7", "RGB_ALPHA", {}};
        // The cast wraps the ramp at 16 bits: sample 310 is 65410 and sample 311 starts again at
        // 85.
        for (int i = 0; i < 40 * 8 * 4; ++i) deep.samples.push_back(static_cast<uint16_t>(i * 211));
        hosttest::DeepPicture pgm{40, 8, 1, 1000, "P2", "", {}}, pbm{40, 8, 1, 1, "P4", "", {}};
        for (int i = 0; i < 40 * 8; ++i) {
            // The largest sample is 319 * 3 = 957, which stays within the maxval of 1000.
            pgm.samples.push_back(static_cast<uint16_t>(i * 3));
            pbm.samples.push_back(static_cast<uint16_t>(i % 5 < 2));
        }
        if (type == "in.pam") hosttest::WriteBytes(in, hosttest::EncodePnm(deep));
        if (type == "in16.pgm") hosttest::WriteBytes(in, hosttest::EncodePnm(pgm));
        if (type == "in.pbm") hosttest::WriteBytes(in, hosttest::EncodePnm(pbm));
        if (type == "in.webp") {
            ASSERT_TRUE(hosttest::WriteWebP(in, hosttest::Pattern(40, 8, 4)));
        }
        if (type == "in.gif") {
            hosttest::GifSpec gif;
            gif.screenWidth = gif.width = 40;
            gif.screenHeight = gif.height = 8;
            gif.transparent = 1;
            // Sixteen colours of three bytes each. The steepest ramp ends at 15 * 16 = 240, so no
            // value overflows its byte, and the i % 16 indices below stay inside the table.
            for (int i = 0; i < 16; ++i)
                gif.colours.insert(gif.colours.end(), {uint8_t(i * 16), uint8_t(i * 5), uint8_t(255 - i)});
            for (int i = 0; i < 40 * 8; ++i) gif.indices.push_back(static_cast<uint8_t>(i % 16));
            ASSERT_TRUE(hosttest::WriteGif(in, gif));
        }
        if (type == "in-anim.gif") {
            // A second image that restores the background, then a third
            // over what the first left, each with its own place.
            hosttest::GifAnimation anim;
            anim.screenWidth = 40;
            anim.screenHeight = 8;
            for (int i = 0; i < 16; ++i)
                anim.colours.insert(anim.colours.end(), {uint8_t(i * 16), uint8_t(i * 5), uint8_t(255 - i)});
            // Each frame moves in by 5 columns and 1 row and shrinks by as much: 40x8 at 0,0, then
            // 35x7 at 5,1, then 30x6 at 10,2. All three therefore end exactly at the screen's
            // right and bottom edges.
            for (int f = 0; f < 3; ++f) {
                hosttest::GifAnimation::Frame frame;
                frame.left = f * 5;
                frame.top = f;
                frame.width = 40 - f * 5;
                frame.height = 8 - f;
                // In GIF, disposal 2 clears the frame's area to the background and 3 puts back
                // what was there before the frame was drawn.
                frame.disposal = f == 1 ? 2 : 3;
                // Index 3 does occur in the third frame, first at i = 1, where (1 + 2) % 16 is 3.
                frame.transparent = f == 2 ? 3 : -1;
                for (int i = 0; i < frame.width * frame.height; ++i)
                    frame.indices.push_back(static_cast<uint8_t>((i + f) % 16));
                anim.frames.push_back(frame);
            }
            ASSERT_TRUE(hosttest::WriteGifAnimation(in, anim));
        }
        if (type == "in-anim.webp") {
            hosttest::Picture first = hosttest::Pattern(40, 8, 4), second = first;
            // Stepping by four inverts the first channel of each pixel and leaves the others,
            // alpha included, so the two frames differ in colour alone.
            for (size_t i = 0; i < second.samples.size(); i += 4)
                second.samples[i] = static_cast<uint8_t>(255 - second.samples[i]);
            ASSERT_TRUE(hosttest::WriteAnimatedWebP(in, {first, second}));
        }
        if (type == "in.bmp") {
            hosttest::BmpSpec bmp{40, 8, 24, false, 40, 0, {}, {}, 0, {}};
            // Each pixel adds 1, 5 and 7 to the three low bytes of the one before, with carries
            // between them.
            for (int i = 0; i < 40 * 8; ++i) bmp.pixels.push_back(static_cast<uint32_t>(i) * 0x10507);
            hosttest::WriteBytes(in, hosttest::EncodeBmp(bmp));
        }
        if (type == "in-pages.tif") {
            // Pages of three kinds: bilevel G4, subsampled YCbCr, 16-bit planes with associated alpha.
            hosttest::RawTiff fax{40, 8, PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4};
            // At one bit a pixel a row of 40 takes 5 bytes, so 8 rows take 40. With min-is-white,
            // 0x3c gives four black pixels in the middle of every eight.
            fax.data.assign(40, 0x3c);
            hosttest::RawTiff ycbcr{40, 8, PHOTOMETRIC_YCBCR, 8, 3};
            ycbcr.subH = ycbcr.subV = 2;
            // The size comes from the spec because 2x2 subsampling stores 6 bytes for every 4
            // pixels, not 12.
            for (size_t i = 0; i < ycbcr.RowBytes() * ycbcr.StoredRows(); ++i)
                ycbcr.data.push_back(static_cast<uint8_t>(i * 7));
            hosttest::RawTiff planes{40, 8, PHOTOMETRIC_RGB, 16, 4, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 3};
            planes.extraKind = EXTRASAMPLE_ASSOCALPHA;
            for (int i = 0; i < 40 * 8 * 4 * 2; ++i) planes.data.push_back(static_cast<uint8_t>(i * 13));
            // The planes lie one after another at 640 bytes each, so alpha is bytes 1920 to 2559.
            // Associated alpha means colour already multiplied by alpha; full alpha keeps
            // arbitrary colour samples valid.
            for (int i = 40 * 8 * 3 * 2; i < 40 * 8 * 4 * 2; ++i) planes.data[i] = 0xff;  // opaque
            ASSERT_TRUE(hosttest::WriteRawTiff(in, {fax, ycbcr, planes}));
        }
        // The five plain formats are written here. The others were written above, and the last arm
        // checks that their files are not empty, which also covers the WriteBytes calls whose
        // results are not tested.
        ASSERT_TRUE(type == "in.pgm"     ? hosttest::WritePnm(in, grey)
                    : type == "in.png"   ? hosttest::WritePng(in, picture)
                    : type == "in16.png" ? hosttest::WritePng16(in, deep)
                    : type == "in.tif"   ? hosttest::WriteTiff(in, picture, 1, false)
                    : type == "in.jpg"   ? hosttest::WriteJpeg(in, picture)
                                         : !hosttest::ReadBytes(in).empty());
        const std::string original = hosttest::ReadBytes(in);
        std::string cleanOutput;
        // Returning 1 for a failed apply and 0 for a good one fits the sweep, which wants 0 from
        // the clean run and more than 0 from every faulted one.
        long points = reliability::SweepAllocations("fxhost apply", [&](bool faulted) {
            fxhost::ApplyOutcome outcome = fxhost::ApplyFile(module, {in, out, "0 50 25 75 0"}, nullptr);
            EXPECT_EQ(hosttest::ReadBytes(in), original) << "the input is untouched";
            if (outcome.exitCode != 0) {
                EXPECT_EQ(outcome.exitCode, 6) << outcome.error;
                EXPECT_NE(outcome.error.find("the module failed"), std::string::npos) << outcome.error;
                EXPECT_EQ(scratch.Files(), std::vector<std::string>{name}) << "no output and no temporary file";
                return 1;
            }
            const std::string output = hosttest::ReadBytes(out);
            // The sweep makes its clean run first, so this is set before any faulted run compares
            // against it.
            if (!faulted) cleanOutput = output;
            EXPECT_EQ(output, cleanOutput);
            // An output left behind would show up in the next failing run's file listing.
            std::filesystem::remove(out);
            return 0;
        });
        EXPECT_GE(points, 2) << "the parameters and the map set";
    }
}

// The same over --to-grey, --region and --mask, alone and together with
// --auto: every path that reads the input a second time or a mask beside it.
TEST(HostApplySweep, GreyRegionAndMaskRuns) {
    fxhost::EffectModule module;
    std::string error;
    ASSERT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    // All four shapes share one scratch: the input and mask are written once, and each successful
    // run removes its output.
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.png"), maskPath = scratch.Path("mask.pgm"), out = scratch.Path("out.png");
    ASSERT_TRUE(hosttest::WritePng(in, hosttest::Pattern(40, 8, 3)));
    ASSERT_TRUE(hosttest::WritePnm(maskPath, hosttest::Pattern(40, 8, 1)));
    const std::string original = hosttest::ReadBytes(in);
    // Shape 0 is grey alone, 1 the region alone, 2 the mask alone, and 3 all of them with
    // automatic levels.
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        fxhost::ApplyJob job;
        job.input = in;
        job.output = out;
        job.params = "1 40 40 40 40";
        job.options.toGrey = shape == 0 || shape == 3;
        // 20 by 5 pixels at column 7, row 2 ends at column 26, row 6, well inside the 40x8
        // picture.
        if (shape == 1 || shape == 3) job.options.region = "20x5+7+2";
        if (shape == 2 || shape == 3) job.options.mask = maskPath;
        job.options.autoLevels = shape == 3;
        std::string cleanOutput;
        long points = reliability::SweepAllocations("fxhost apply", [&](bool faulted) {
            fxhost::ApplyOutcome outcome = fxhost::ApplyFile(module, job, nullptr);
            EXPECT_EQ(hosttest::ReadBytes(in), original) << "the input is untouched";
            if (outcome.exitCode != 0) {
                EXPECT_EQ(outcome.exitCode, 6) << outcome.error;
                // The mask must survive a failed run as well. The parentheses keep the comma
                // between the braces from splitting the macro's arguments.
                EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"in.png", "mask.pgm"}))
                    << "no output, no temporary file";
                return 1;
            }
            const std::string output = hosttest::ReadBytes(out);
            if (!faulted) cleanOutput = output;
            EXPECT_EQ(output, cleanOutput);
            std::filesystem::remove(out);
            return 0;
        });
        EXPECT_GE(points, 2);
    }
}

}  // namespace
