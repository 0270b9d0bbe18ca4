// fxhost as a user runs it: files made with the format libraries, outputs
// decoded with them and compared, whole image, with the cut-off oracle.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tiffio.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"
#include "auto_levels.h"
#include "levels.h"
#include "threshold_methods.h"

namespace {

using hosttest::Fxhost;
using hosttest::Picture;
using hosttest::ToolRun;

// Runs the fxhost tool on files made in a scratch folder and checks three things: the exit code,
// what it prints on its two output streams, and the files it leaves. Expected pixels are mostly
// worked out here from the input's samples and the cut-off oracle rather than taken from the tool.
// Decode and MakeInput carry pictures across the file formats, ExpectOneComplaint holds a message
// to one line, and JpegSampling and JsonFields pick values out of raw bytes and report lines. A
// test that needs files makes its own scratch folder, so no test depends on another.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Decodes any of the test's files by its extension.
Picture Decode(const std::string& path) {
    Picture p;
    // The extension is compared as written, in lower case, and a name with none of these endings
    // goes to the PNM reader, which covers .pgm, .ppm and the like.
    bool ok = EndsWith(path, ".png")   ? hosttest::ReadPng(path, &p)
              : EndsWith(path, ".tif") ? hosttest::ReadTiff(path, &p)
              : EndsWith(path, ".jpg") ? hosttest::ReadJpeg(path, &p)
                                       : hosttest::ReadPnm(path, &p);
    // An ASSERT can't be used in a function that returns a value, so a failed decode is recorded
    // here and the caller goes on with whatever the picture holds by then.
    EXPECT_TRUE(ok) << "cannot decode " << path;
    return p;
}

// One line on standard error, in the tool's own voice.
void ExpectOneComplaint(const ToolRun& run, const std::string& reason) {
    // Searching backwards from position 0 can match nowhere but at the very start, so this tests a
    // prefix. With exactly one newline counted below, a second message or a missing line end fails
    // as well.
    EXPECT_EQ(run.err.rfind("fxhost: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
}

// One input and output pair. channels counts the samples in a pixel and colour those that are
// thresholded; where they differ, as 4 and 3 for RGBA, the last one is alpha.
struct FormatCase {
    const char* input;
    const char* output;
    int channels, colour;
    const char* params;
    // One level for each colour channel, in the order of the parameter string; it must agree with
    // params, as the expected picture is built from this list alone.
    std::vector<int> levels;
};

// Writes the case's input; returns the pixels the tool will see, in file
// order (for JPEG: what the library decodes, CMYK turned into ink).
Picture MakeInput(const std::string& path, int channels, int colour) {
    Picture p = hosttest::Pattern(41, 23, channels);
    if (EndsWith(path, ".png")) {
        EXPECT_TRUE(hosttest::WritePng(path, p));
    }
    // This ending has to be tried before plain .tif, which it also matches. A TIFF tile's sides
    // are multiples of 16, so a picture of 41 by 23 leaves the tiles at the right and bottom edges
    // partly filled.
    if (EndsWith(path, "-tiles.tif")) {
        EXPECT_TRUE(hosttest::WriteTiff(path, p, COMPRESSION_LZW, true, channels > colour));
    } else if (EndsWith(path, ".tif")) {
        EXPECT_TRUE(hosttest::WriteTiff(path, p, COMPRESSION_PACKBITS, false, channels > colour));
    }
    if (EndsWith(path, ".pgm") || EndsWith(path, ".ppm")) {
        EXPECT_TRUE(hosttest::WritePnm(path, p));
    }
    if (EndsWith(path, ".jpg")) {
        EXPECT_TRUE(hosttest::WriteJpeg(path, p, true));
        // JPEG does not give back the pixels it was given, so the pattern is replaced by what the
        // library decodes; comparing with the pattern itself would blame the tool for the codec's
        // loss.
        EXPECT_TRUE(hosttest::ReadJpeg(path, &p));
        if (colour == 4)
            for (uint8_t& v : p.samples) v = 255 - v;  // Adobe CMYK is stored inverted
    }
    return p;
}

TEST(Fxhost, ThresholdsEveryFormatAndDataType) {
    // The levels repeat the numbers after the first in params, as far as the image has colours:
    // for RGBA, "0 50 25 75 10" gives 50, 25 and 75, and the 10 has no channel to act on. A
    // leading 1 goes with the rows where one level serves the whole image.
    const FormatCase cases[] = {
        {"grey.png", "grey-out.png", 1, 1, "1 40 0 0 0", {40}},
        {"rgba.png", "rgba-out.png", 4, 3, "0 50 25 75 10", {50, 25, 75}},
        {"grey.tif", "grey-out.tif", 1, 1, "1 99 1 1 1", {99}},
        {"rgb-tiles.tif", "rgb-out.tif", 3, 3, "0 10 60 90 0", {10, 60, 90}},
        {"rgba.tif", "rgba-out.tif", 4, 3, "0 10 60 90 0", {10, 60, 90}},
        {"cmyk.tif", "cmyk-out.tif", 4, 4, "0 30 50 70 90", {30, 50, 70, 90}},
        {"cmyk-tiles.tif", "cmyk-tiles-out.tif", 4, 4, "0 100 0 1 50", {100, 0, 1, 50}},
        {"grey.jpg", "grey-jpg.png", 1, 1, "1 50 50 50 50", {50}},
        {"rgb.jpg", "rgb-jpg.tif", 3, 3, "0 20 40 80 50", {20, 40, 80}},
        {"cmyk.jpg", "cmyk-jpg.tif", 4, 4, "0 20 40 60 80", {20, 40, 60, 80}},
        {"grey.pgm", "grey-out.pgm", 1, 1, "1 75 75 75 75", {75}},
        {"rgb.ppm", "rgb-out.ppm", 3, 3, "0 75 50 25 0", {75, 50, 25}},
    };
    hosttest::Scratch scratch;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string in = scratch.Path(c.input), out = scratch.Path(c.output);
        Picture seen = MakeInput(in, c.channels, c.colour);
        // Read after the input is made and before the run, so that the comparison at the end shows
        // any write to the input file.
        const std::string before = hosttest::ReadBytes(in);
        ToolRun run = Fxhost({"apply", in, "-o", out, "--params", c.params});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Picture got = Decode(out);
        EXPECT_EQ(got.channels, c.channels);
        EXPECT_EQ(got.samples, hosttest::Expected(seen, c.colour, c.levels).samples);
        EXPECT_EQ(hosttest::ReadBytes(in), before) << "the input is never touched";
    }
    // A TIFF keeps its compression; colour models come out as they went in.
    int photometric = 0, compression = 0;
    Picture cmyk;
    // Looks at a file the loop above left behind. cmyk.tif was written in PackBits by MakeInput,
    // since its name lacks the -tiles ending, so PackBits is what must come out.
    ASSERT_TRUE(hosttest::ReadTiff(scratch.Path("cmyk-out.tif"), &cmyk, &photometric, &compression));
    EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
}

// Deep and bilevel inputs come back in their own kind: 16-bit PNG as 0 and
// 65535 (8-bit with --depth 8), PNM at its maxval, PBM as PBM.
TEST(Fxhost, DeepAndBilevelInputsComeBackInTheirOwnKind) {
    hosttest::Scratch scratch;
    hosttest::DeepPicture png{40, 7, 3, 65535, "", "", {}}, pgm{40, 7, 1, 1000, "P5", "", {}},
        pbm{40, 7, 1, 1, "P4", "", {}};
    // Stepping by 233 and cutting to 16 bits scatters the samples over the range: the last index,
    // 839, gives 195487, which wraps to 64415.
    for (int i = 0; i < 40 * 7 * 3; ++i) png.samples.push_back(static_cast<uint16_t>(i * 233));
    for (int i = 0; i < 40 * 7; ++i) {
        pgm.samples.push_back(static_cast<uint16_t>(i * 1001 / 280));
        pbm.samples.push_back(static_cast<uint16_t>(i % 3 == 0));
    }
    ASSERT_TRUE(hosttest::WritePng16(scratch.Path("deep.png"), png));
    hosttest::WriteBytes(scratch.Path("deep.pgm"), hosttest::EncodePnm(pgm));
    hosttest::WriteBytes(scratch.Path("bits.pbm"), hosttest::EncodePnm(pbm));
    const std::vector<int> levels = {30, 50, 70};
    // Builds the samples the tool should write. Each sample is first rounded to 8 bits and judged
    // there, then written as 0 or as top, the output's own maximum, so the decision does not
    // depend on the output's depth.
    auto expected = [&](const hosttest::DeepPicture& in, int top) {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < in.samples.size(); ++i) {
            // The scaling rounds halves upwards: with a maxval of 1000, sample 500 is 127.5 and is
            // judged as 128.
            const uint8_t nearest = static_cast<uint8_t>(std::lround(in.samples[i] * 255.0 / in.maxval));
            // The channel follows from the position: with one channel the remainder is 0, so grey
            // images use the first level, 30, which is why their cases pass --grey 30.
            out.push_back(hosttest::ThresholdOracle(levels[i % in.channels], nearest) ? top : 0);
        }
        return out;
    };
    struct Case {
        const char* in;
        const char* out;
        std::vector<std::string> options;
        const hosttest::DeepPicture* picture;
        int maxval;
    } cases[] = {
        {"deep.png", "deep-out.png", {"--red", "30", "--green", "50", "--blue", "70"}, &png, 65535},
        {"deep.png", "eight-out.png", {"--red", "30", "--green", "50", "--blue", "70", "--depth", "8"}, &png, 255},
        {"deep.pgm", "deep-out.pgm", {"--grey", "30"}, &pgm, 1000},
        {"deep.pgm", "eight-out.pgm", {"--grey", "30", "--depth", "8"}, &pgm, 255},
        {"bits.pbm", "bits-out.pbm", {"--grey", "30"}, &pbm, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> args = {"apply", scratch.Path(c.in), "-o", scratch.Path(c.out)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun run = Fxhost(args);
        ASSERT_EQ(run.code, 0) << run.err;
        hosttest::DeepPicture got;
        ASSERT_TRUE(EndsWith(c.out, ".png") ? hosttest::ReadPngDeep(scratch.Path(c.out), &got)
                                            : hosttest::DecodePnm(hosttest::ReadBytes(scratch.Path(c.out)), &got));
        EXPECT_EQ(got.maxval, c.maxval);
        if (c.picture == &pbm) {
            EXPECT_EQ(got.kind, "P4");
        }
        EXPECT_EQ(got.samples, expected(*c.picture, c.maxval));
    }
    // Even for a 16-bit input, 8 is the one depth that can be asked for; 16 is a usage error.
    EXPECT_EQ(Fxhost({"apply", scratch.Path("deep.png"), "-o", scratch.Path("x.png"), "--depth", "16"}).code, 1);
}

// A BMP is thresholded with --depth 8 into a BMP of its own kind: 24-bit
// stays 24-bit, a grey palette gives 8-bit grey (the two-level forms of
// the default are two_level_test.cpp's).
TEST(Fxhost, ThresholdsBmpFiles) {
    hosttest::Scratch scratch;
    std::vector<uint8_t> greyPalette;
    // Three equal bytes for each entry make the index the grey value itself, so thresholded
    // indexes can be compared as if they were grey levels.
    for (int i = 0; i < 256; ++i) greyPalette.insert(greyPalette.end(), 3, static_cast<uint8_t>(i));
    hosttest::BmpSpec rgb{21, 9, 24, true, 40, 0, {}, {}, 0, {}},
        grey{21, 9, 8, false, 40, 0, {}, greyPalette, 256, {}};
    for (int i = 0; i < 21 * 9; ++i) {
        // The multiplier adds 7 to the low byte, 5 to the middle and 3 to the high one at each
        // step, so the three channels vary at their own pace. The mask keeps 24 bits, which the
        // product outgrows from index 85 on.
        rgb.pixels.push_back(static_cast<uint32_t>(i) * 0x30507 & 0xFFFFFF);
        grey.pixels.push_back(static_cast<uint32_t>(i * 7 % 256));
    }
    hosttest::WriteBytes(scratch.Path("rgb.bmp"), hosttest::EncodeBmp(rgb));
    hosttest::WriteBytes(scratch.Path("grey.bmp"), hosttest::EncodeBmp(grey));
    for (hosttest::BmpSpec* spec : {&rgb, &grey}) {
        const std::string name = spec == &rgb ? "rgb" : "grey";
        std::vector<std::string> args = {
            "apply", scratch.Path(name + ".bmp"), "-o", scratch.Path(name + "-out.bmp"), "--depth", "8"};
        if (spec == &rgb)
            args.insert(args.end(), {"--red", "30", "--green", "50", "--blue", "70"});
        else
            args.insert(args.end(), {"--grey", "30"});
        ToolRun run = Fxhost(args);
        ASSERT_EQ(run.code, 0) << run.err;
        hosttest::BmpSpec expected = *spec;
        expected.topDown = false;  // written bottom-up
        for (uint32_t& v : expected.pixels) {
            if (spec == &grey) {
                v = hosttest::ThresholdOracle(30, static_cast<uint8_t>(v));
                continue;
            }
            const uint32_t r = hosttest::ThresholdOracle(30, static_cast<uint8_t>(v >> 16));
            const uint32_t g = hosttest::ThresholdOracle(50, static_cast<uint8_t>(v >> 8));
            const uint32_t b = hosttest::ThresholdOracle(70, static_cast<uint8_t>(v));
            v = r << 16 | g << 8 | b;
        }
        const std::string got = hosttest::ReadBytes(scratch.Path(name + "-out.bmp")),
                          want = hosttest::EncodeBmp(expected);
        // More than the two headers' 14 + 40 bytes, which also keeps the fixed positions read
        // below inside the string.
        ASSERT_GT(got.size(), 54u);
        // Bytes 10 and 11 hold the low half of the pixel data's offset, so headers and palette are
        // left out of the comparison. Both bytes count: with a 40-byte header and 256 palette
        // entries of four bytes the data starts at 14 + 40 + 1024 = 1078.
        EXPECT_EQ(got.substr(static_cast<uint8_t>(got[10]) | static_cast<uint8_t>(got[11]) << 8),
                  want.substr(static_cast<uint8_t>(want[10]) | static_cast<uint8_t>(want[11]) << 8));
        EXPECT_EQ(got[28], spec->bpp) << "bits a pixel";
    }
}

// Runs the same input twice, once with named options and once with the string they should amount
// to, and compares the decoded pixels. The oracle is not asked here; the test of every format
// checks the pixels themselves.
TEST(Fxhost, LevelOptionsGiveTheSameResultAsTheParameterString) {
    struct Case {
        const char* input;
        int channels;
        // A level not given counts as 50. --level alone sets all four and the leading 1; adding a
        // single channel turns the 1 into 0 and changes that number, so --level 30 with --green 90
        // is "0 30 90 30 30".
        std::vector<std::string> options;
        const char* params;
    } cases[] = {
        {"rgb.png", 3, {"--red", "60", "--green", "20", "--blue", "80"}, "0 60 20 80 50"},
        {"rgb.png", 3, {"--level", "30"}, "1 30 30 30 30"},
        {"rgb.png", 3, {"--level", "30", "--green", "90"}, "0 30 90 30 30"},
        {"grey.png", 1, {"--grey", "70"}, "0 70 50 50 50"},
        {"cmyk.tif", 4, {"--cyan", "10", "--magenta", "20", "--yellow", "30", "--black", "40"}, "0 10 20 30 40"},
        {"cmyk.tif", 4, {}, "1 50 50 50 50"},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const std::string in = scratch.Path(c.input);
        Picture p = hosttest::Pattern(32, 16, c.channels);
        ASSERT_TRUE(c.channels == 4 ? hosttest::WriteTiff(in, p, COMPRESSION_NONE, false) : hosttest::WritePng(in, p));
        // The prefix goes before the name so that the extension, which picks the output type,
        // stays and the two outputs don't overwrite each other.
        std::vector<std::string> byOptions = {"apply", in, "-o", scratch.Path("a-" + std::string(c.input))};
        byOptions.insert(byOptions.end(), c.options.begin(), c.options.end());
        ToolRun a = Fxhost(byOptions);
        ToolRun b = Fxhost({"apply", in, "-o", scratch.Path("b-" + std::string(c.input)), "--params", c.params});
        ASSERT_EQ(a.code, 0) << a.err;
        ASSERT_EQ(b.code, 0) << b.err;
        Picture pa = Decode(scratch.Path("a-" + std::string(c.input))),
                pb = Decode(scratch.Path("b-" + std::string(c.input)));
        EXPECT_EQ(pa.samples, pb.samples);
    }
}

// Levels that only the parameter string can carry, and the lowest levels.
TEST(Fxhost, ParameterStringReachesBeyondTheSliders) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("grey.pgm");
    Picture p = hosttest::Pattern(16, 16, 1);
    ASSERT_TRUE(hosttest::WritePnm(in, p));
    // Three of these lie outside the 0 to 100 that --level accepts. The oracle is given the same
    // number as the tool, so whatever it answers beyond the range is what the tool has to match.
    for (int level : {101, 150, -5, 0, 1, 100}) {
        SCOPED_TRACE(level);
        ToolRun run =
            Fxhost({"apply", in, "-o", scratch.Path("out.pgm"), "--params", "1 " + std::to_string(level) + " 0 0 0"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Decode(scratch.Path("out.pgm")).samples, hosttest::Expected(p, 1, {level}).samples);
    }
    EXPECT_EQ(hosttest::Expected(p, 1, {0}).samples, hosttest::Expected(p, 1, {1}).samples);
}

// Stops a run part of the way through a 40-row picture and checks that it leaves the folder as it
// was.
TEST(Fxhost, AStoppedRunWritesNothing) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.png"), out = scratch.Path("out.png");
    ASSERT_TRUE(hosttest::WritePng(in, hosttest::Pattern(64, 40, 3)));
    // An output of that name is there already, so the test can tell a file left alone from one
    // emptied or replaced.
    hosttest::WriteBytes(out, "an older output");
    const std::string before = hosttest::ReadBytes(in);
    ToolRun run = Fxhost({"apply", in, "-o", out}, "FXHOST_STOP_AT_ROW=5");
    EXPECT_EQ(run.code, 4);
    ExpectOneComplaint(run, "stopped");
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"in.png", "out.png"})) << "no temporary file is left";
    EXPECT_EQ(hosttest::ReadBytes(out), "an older output");
    EXPECT_EQ(hosttest::ReadBytes(in), before);
}

TEST(Fxhost, BadRequestsFailWithOneClearLineAndNoOutput) {
    hosttest::Scratch scratch;
    Picture rgb = hosttest::Pattern(64, 64, 3);
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("good.png"), rgb));
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("rgba.png"), hosttest::Pattern(8, 8, 4)));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("cmyk.tif"), hosttest::Pattern(8, 8, 4), COMPRESSION_NONE, false));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("good.tif"), rgb, COMPRESSION_LZW, false));
    ASSERT_TRUE(hosttest::WriteJpeg(scratch.Path("good.jpg"), rgb));
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("good.ppm"), rgb));
    for (const char* name : {"good.png", "good.tif", "good.jpg", "good.ppm"}) {
        std::string bytes = hosttest::ReadBytes(scratch.Path(name));
        // Half of a real file keeps its signature, so the type is recognised and the reader fails
        // later, in the middle of the data.
        hosttest::WriteBytes(scratch.Path(std::string("cut-") + name), bytes.substr(0, bytes.size() / 2));
    }
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("grey.pgm"), hosttest::Pattern(64, 64, 1)));
    hosttest::WriteBytes(scratch.Path("text.tif"), "plain words, not a picture\n");
    // Taken once the last input is written. Every case must leave exactly this list, so a stray
    // file from one case also fails those after it.
    const std::vector<std::string> inputs = scratch.Files();

    struct Case {
        std::vector<std::string> args;
        // 1 is a request that is wrong in itself, 2 an input that can't be read, 3 an image the
        // output type can't hold, 5 an output folder that is missing, and 6 a module that doesn't
        // load.
        int code;
        const char* reason;
    } cases[] = {
        {{"missing.png", "-o", "out.png"}, 2, "cannot read"},
        {{"text.tif", "-o", "out.tif"}, 2, "not a TIFF file"},
        {{"cut-good.png", "-o", "out.png"}, 2, "cut-good.png"},
        {{"cut-good.tif", "-o", "out.tif"}, 2, "cut-good.tif"},
        {{"cut-good.jpg", "-o", "out.jpg"}, 2, "truncated"},
        {{"cut-good.ppm", "-o", "out.ppm"}, 2, "truncated"},
        {{"cmyk.tif", "-o", "out.png"}, 3, "CMYK"},
        {{"rgba.png", "-o", "out.jpg"}, 3, "alpha"},
        {{"good.png", "-o", "no/such/folder/out.png"}, 5, "does not exist"},
        {{"good.ppm", "-o", "out.pgm"}, 3, "a .pgm file holds grey images"},
        // Grey levels kept beside the region, or copied by level 101, are found
        // by the black-and-white file's writer as it goes.
        {{"grey.pgm", "-o", "out.pbm", "--region", "10x10"}, 3, "out.pbm': the result holds grey levels"},
        {{"grey.pgm", "-o", "out.pbm", "--params", "1 101 50 50 50"}, 3, "grey levels"},
        {{"good.png", "-o", "out.xyz"}, 1, ".xyz names no file type"},
        {{"good.png", "-o", "good.png"}, 1, "own input"},
        {{"good.png", "-o", "./good.png"}, 1, "own input"},
        {{"good.png"}, 1, "no output"},
        {{"good.png", "-o", "out.png", "--params", "1 2", "--level", "3"}, 1, "--params"},
        {{"good.png", "-o", "out.png", "--red", "3", "--grey", "4"}, 1, "same level"},
        {{"good.png", "-o", "out.png", "--plugin", "no-such-module.so"}, 6, "cannot load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.reason);
        std::vector<std::string> args = {"apply"};
        // Arguments that look like file names get the scratch folder's path: they hold a dot, do
        // not start with a dash and have no space. "./good.png" thus names the input by another
        // spelling, while "1 2" and the options pass as they are. The dot is looked for first, so
        // a[0] is not reached for an empty string.
        for (const std::string& a : c.args)
            args.push_back(a.find(".") != std::string::npos && a[0] != '-' && a.find(' ') == std::string::npos
                               ? scratch.Path(a)
                               : a);
        ToolRun run = Fxhost(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        ExpectOneComplaint(run, c.reason);
        EXPECT_EQ(scratch.Files(), inputs) << "nothing is written, nothing is left behind";
    }
    // Out-of-range options are usage errors too.
    EXPECT_EQ(Fxhost({"apply", scratch.Path("good.png"), "-o", scratch.Path("o.png"), "--level", "101"}).code, 1);
    EXPECT_EQ(Fxhost({"apply", scratch.Path("good.png"), "-o", scratch.Path("o.png"), "-j", "0"}).code, 1);
}

// Where the first bytes of a JPEG file's frame header give each component's
// sampling, 0x11 for every one at full resolution.
std::vector<int> JpegSampling(const std::string& bytes) {
    std::vector<int> sampling;
    // Starts after the two-byte start marker and goes byte by byte; the bound keeps the count at i
    // + 9 inside the string.
    for (size_t i = 2; i + 10 < bytes.size(); ++i) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        // 0xC0 opens a baseline frame header and 0xC2 a progressive one.
        if (static_cast<unsigned char>(bytes[i]) != 0xFF || (marker != 0xC0 && marker != 0xC2)) continue;
        // After the marker come two bytes of length, one of precision and two each of height and
        // width, which puts the component count at i + 9. Three bytes for each component follow,
        // and the sampling is the second of them, at i + 11 + 3 * c.
        const int count = static_cast<unsigned char>(bytes[i + 9]);
        for (int c = 0; c < count && i + 12 + 3 * c < bytes.size(); ++c)
            sampling.push_back(static_cast<unsigned char>(bytes[i + 11 + 3 * c]));
        break;
    }
    return sampling;
}

// JPEG is written at 4:4:4, at --quality, with a note naming a lossless type;
// a name that promises a narrower kind gets it or is refused; -d with
// --format gives each output that name's extension.
TEST(Fxhost, LossyAndNarrowOutputsAreNeverASurprise) {
    hosttest::Scratch scratch;
    const std::string rgb = scratch.Path("rgb.ppm"), grey = scratch.Path("grey.pgm");
    ASSERT_TRUE(hosttest::WritePnm(rgb, hosttest::Pattern(64, 64, 3)));
    ASSERT_TRUE(hosttest::WritePnm(grey, hosttest::Pattern(20, 20, 1)));

    ToolRun run = Fxhost({"apply", rgb, "-o", scratch.Path("a.jpg")});
    ASSERT_EQ(run.code, 0) << run.err;
    // A note has the same shape as an error, one line with the tool's prefix, but the exit code
    // stays 0.
    ExpectOneComplaint(run, "note: JPEG changes the result's 0 and 255 values; write PNG");
    const std::string standard = hosttest::ReadBytes(scratch.Path("a.jpg"));
    EXPECT_EQ(JpegSampling(standard), (std::vector<int>{0x11, 0x11, 0x11}));
    run = Fxhost({"apply", rgb, "-o", scratch.Path("b.JPG"), "--quality", "20"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_LT(hosttest::ReadBytes(scratch.Path("b.JPG")).size(), standard.size());
    EXPECT_EQ(Fxhost({"apply", rgb, "-o", scratch.Path("c.jpg"), "--quality", "101"}).code, 1);

    // The thresholded grey image holds just 0 and 255, so it fits in one bit a pixel.
    run = Fxhost({"apply", grey, "-o", scratch.Path("bits.pbm")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(hosttest::ReadBytes(scratch.Path("bits.pbm")).substr(0, 3), "P4\n");
    run = Fxhost({"apply", grey, "-o", scratch.Path("odd.name"), "--format", "PnG"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(hosttest::ReadBytes(scratch.Path("odd.name")).substr(1, 3), "PNG");

    std::filesystem::create_directory(scratch.Path("out"));
    // The extension follows the type and not the word given, so tiff makes grey.tif.
    for (const char* format : {"pgm", "tiff"}) {
        run = Fxhost({"apply", grey, "-d", scratch.Path("out"), "--format", format});
        EXPECT_EQ(run.code, 0) << run.err;
    }
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/grey.pgm")));
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/grey.tif")));

    run = Fxhost({"apply", grey, "-d", scratch.Path("missing")});
    EXPECT_EQ(run.code, 5);
    ExpectOneComplaint(run, "no such folder");
    run = Fxhost({"apply", grey, "-d", rgb});
    EXPECT_EQ(run.code, 5);
    ExpectOneComplaint(run, "not a folder");
}

// An option the output's type does nothing with is a usage error naming
// what it applies to, with nothing written; where it does apply it is taken.
// A lossy WebP gets JPEG's kind of note, and --quiet silences every note.
TEST(Fxhost, OptionsThatWouldDoNothingAreRefused) {
    hosttest::Scratch scratch;
    const std::string rgb = scratch.Path("rgb.ppm");
    ASSERT_TRUE(hosttest::WritePnm(rgb, hosttest::Pattern(64, 64, 3)));
    const struct {
        const char* output;
        std::vector<std::string> options;
        int code;
        const char* message;  // the one line on standard error, or "" for none
    } cases[] = {
        {"a.png", {"--quality", "80"}, 1, "--quality does nothing for '*', a PNG file: it applies to JPEG or WebP"},
        {"a.tif", {"--quality", "80"}, 1, "--quality does nothing for '*', a TIFF file"},
        {"a.ppm", {"--quality", "80"}, 1, "--quality does nothing for '*', a PNM file"},
        {"a.bmp", {"--quality", "80"}, 1, "--quality does nothing for '*', a BMP file"},
        {"a.jpg", {"--compression-level", "3"}, 1, "--compression-level does nothing for '*', a JPEG file: it applies"},
        {"a.webp", {"--compression-level", "3"}, 1, "--compression-level does nothing for '*', a WebP file"},
        {"a.ppm", {"--compression-level", "3"}, 1, "--compression-level does nothing for '*', a PNM file"},
        {"a.tif", {"--format", "png"}, 1, "--format png writes PNG, but the name '*' says TIFF"},
        {"a.jpg", {"--format", "webp"}, 1, "--format webp writes WebP, but the name '*' says JPEG"},
        {"a.ppm", {"--format", "pnm"}, 0, ""},
        {"a.png", {"--compression-level", "3"}, 0, ""},
        {"a.tif", {"--compression-level", "3"}, 0, ""},
        {"b.tif", {"--compression", "deflate", "--compression-level", "3"}, 0, ""},
        {"c.tif",
         {"--compression", "lzw", "--compression-level", "3"},
         1,
         "--compression-level does nothing with --compression lzw: it applies to deflate"},
        {"a.jpg", {"--quality", "80"}, 0, "note: JPEG changes the result's 0 and 255 values"},
        {"a.webp", {"--quality", "80"}, 0, "note: WebP at --quality changes the result's 0 and 255 values"},
        {"b.webp", {}, 0, ""},
        {"b.jpg", {"-q"}, 0, ""},
        {"c.webp", {"--quality", "80", "--quiet"}, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string out = scratch.Path(c.output);
        std::vector<std::string> args{"apply", rgb, "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::Message() << c.output << " " << testing::PrintToString(c.options));
        ToolRun run = Fxhost(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string message = c.message;
        // The table can't know the scratch folder, so its star stands for the output's path and is
        // filled in here.
        if (const size_t star = message.find('*'); star != std::string::npos) message.replace(star, 1, out);
        if (message.empty())
            EXPECT_EQ(run.err, "");
        else
            ExpectOneComplaint(run, message);
        EXPECT_EQ(std::filesystem::exists(out), c.code == 0);
        // Output names recur in the table, a.tif among them, so a file left here would make a
        // later refused case look as if it had written something.
        std::filesystem::remove(out);
    }
}

// info says how a file stores its image, beyond the rows it gives: the
// compression, the file's own colour model with a palette's size and the
// true depth of what is stored, the sample format; and it reads standard
// input and a named pipe as apply does.
TEST(Fxhost, InfoTellsHowAFileStoresItsImage) {
    hosttest::Scratch scratch;
    hosttest::BmpSpec bmp4;
    bmp4.width = 4, bmp4.height = 2, bmp4.bpp = 4;
    bmp4.palette.assign(16 * 3, 0);
    // Entries lie as blue, green, red, so index 2 of each three is red; with one channel set the
    // palette can't pass for grey.
    for (int i = 0; i < 16; ++i) bmp4.palette[3 * i + 2] = static_cast<uint8_t>(i * 16);  // red levels: colour
    bmp4.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
    hosttest::WriteBytes(scratch.Path("four.bmp"), hosttest::EncodeBmp(bmp4));
    hosttest::BmpSpec bmp1;
    bmp1.width = 8, bmp1.height = 2, bmp1.bpp = 1;
    bmp1.palette = {0, 0, 0, 255, 255, 255};
    bmp1.pixels.assign(16, 1);
    hosttest::WriteBytes(scratch.Path("one.bmp"), hosttest::EncodeBmp(bmp1));
    hosttest::RawTiff palette;
    palette.width = 4, palette.height = 2, palette.photometric = PHOTOMETRIC_PALETTE, palette.bits = 4;
    palette.compression = COMPRESSION_LZW;
    // A TIFF colour map lists all reds, then all greens, then all blues, in 16-bit values. Setting
    // the first 16 of 48 therefore gives a ramp of reds, up to 15 * 4096 = 61440.
    palette.colourMap.assign(3 * 16, 0);
    for (int i = 0; i < 16; ++i) palette.colourMap[i] = static_cast<uint16_t>(i * 4096);
    palette.data = {0x01, 0x23, 0x45, 0x67};
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("palette.tif"), {palette}));
    hosttest::RawTiff white;
    white.width = 4, white.height = 2, white.photometric = PHOTOMETRIC_MINISWHITE;
    white.data.assign(8, 7);
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("white.tif"), {white}));
    ASSERT_TRUE(
        hosttest::WritePalettePng(scratch.Path("palette.png"), 2, 2, {0, 0, 0, 255, 0, 0, 0, 0, 255}, {0, 1, 2, 1}));
    ASSERT_TRUE(
        hosttest::WriteJpeg(scratch.Path("progressive.jpg"), hosttest::Pattern(32, 32, 3), true, 90, false, true));
    ASSERT_TRUE(hosttest::WriteWebP(scratch.Path("lossless.webp"), hosttest::Pattern(8, 8, 3)));
    const struct {
        const char* file;
        std::vector<std::string> lines;
    } cases[] = {
        {"four.bmp", {"compression: none\n", "stored: palette of 16 colours, 4-bit\n"}},
        {"one.bmp", {"stored: palette of 2 colours, 1-bit\n"}},
        {"palette.tif",
         {"compression: LZW\n", "stored: palette of 16 colours, 4-bit\n", "sample format: unsigned integer\n"}},
        {"white.tif", {"compression: none\n", "stored: grey, 0 for white, 8-bit\n"}},
        {"palette.png", {"compression: Deflate\n", "stored: palette of 3 colours, 8-bit\n"}},
        {"progressive.jpg", {"compression: JPEG, progressive\n", "stored: YCbCr 4:2:0\n"}},
        {"lossless.webp", {"compression: WebP, lossless\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ToolRun run = Fxhost({"info", scratch.Path(c.file)});
        ASSERT_EQ(run.code, 0) << run.err;
        // With a newline in front and one at its end, the text has to match a whole line of the
        // output.
        for (const std::string& line : c.lines) EXPECT_NE(run.out.find("\n" + line), std::string::npos) << run.out;
    }
    // Standard input and a named pipe, read once as apply reads them.
    const std::string pipe = scratch.Path("pipe.tif");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The writer runs in the background because opening a named pipe for writing waits until
    // someone opens it for reading, which the tool does next. The pipe can't be rewound, so the
    // file has to be read in one pass.
    ToolRun fromPipe = Fxhost({"info", pipe}, "cat " + scratch.Path("palette.tif") + " >" + pipe + " &");
    EXPECT_EQ(fromPipe.code, 0) << fromPipe.err;
    EXPECT_NE(fromPipe.out.find("stored: palette of 16 colours, 4-bit"), std::string::npos) << fromPipe.out;
    ToolRun fromInput = Fxhost({"info", "-"}, "", scratch.Path("palette.png"));
    EXPECT_EQ(fromInput.code, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out.rfind("file: standard input\ntype: PNG\n", 0), 0u) << fromInput.out;
}

// A level option for a channel the image does not have fails that file in
// one line naming the option and the image's type; the batch goes on.
// --params takes five integers within 32 bits and shows what was given.
TEST(Fxhost, OptionsThatDoNotFitAreErrors) {
    hosttest::Scratch scratch;
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("grey.pgm"), hosttest::Pattern(8, 8, 1)));
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("rgb.ppm"), hosttest::Pattern(8, 8, 3)));
    ASSERT_TRUE(hosttest::WriteTiff(scratch.Path("cmyk.tif"), hosttest::Pattern(8, 8, 4), COMPRESSION_NONE, false));
    std::filesystem::create_directory(scratch.Path("out"));
    // One file of each kind, with the RGB one that the options fit in the middle, so a stop at the
    // first failure would show. The options are given blue first, while the messages name green
    // first.
    ToolRun run = Fxhost({"apply", scratch.Path("grey.pgm"), scratch.Path("rgb.ppm"), scratch.Path("cmyk.tif"), "-d",
                          scratch.Path("out"), "--blue", "30", "--green", "40"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("fxhost: --green and --blue do not fit '" + scratch.Path("grey.pgm") + "', a grey image\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("fxhost: --green and --blue do not fit '" + scratch.Path("cmyk.tif") + "', a CMYK image\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("out/rgb.ppm"))) << "the batch goes on";
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out/grey.pgm")));

    // Commas instead of spaces, two numbers instead of five, no number, and a value one above the
    // largest signed 32-bit integer.
    for (const char* given : {"0,10,20,30,40", "1 50", "garbage", "2147483648"}) {
        run = Fxhost({"apply", scratch.Path("grey.pgm"), "-o", scratch.Path("x.pgm"), "--params", given});
        EXPECT_EQ(run.code, 1) << given;
        ExpectOneComplaint(run, std::string("--params \"") + given + "\"");
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("x.pgm")));
    }
}

// The option parser's complaints are one line in the tool's voice too (a
// missing input, a bad value, an option given twice, one too many
// arguments); an unknown command says so and lists the commands.
TEST(Fxhost, EveryCommandLineErrorIsOneLine) {
    // The files named here are not made by this test: these requests must fail on the command line
    // itself, with 1, before a missing file could give 2. A short option is reported by its long
    // name, so -o appears as --output.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"frob"}, "unknown command 'frob'; fxhost's commands: apply, info, demo, register, settings"},
        {{}, "no command given"},
        {{"apply"}, "apply needs an input FILE (fxhost apply --help tells more)"},
        {{"preview"}, "preview needs an input FILE"},
        {{"apply", "in.png", "-o", "out.png", "--level", "300"}, "--level takes a number from 0 to 100, not '300'"},
        {{"apply", "in.png", "-o", "out.png", "--level", "x"}, "--level takes a number from 0 to 100, not 'x'"},
        {{"apply", "in.png", "-o", "out.png", "--bogus"}, "apply has no option --bogus"},
        {{"apply", "in.png", "-o", "out.png", "--format", "xyz"}, "xyz"},
        {{"apply", "in.png", "-o", "out.png", "-o", "b.png"}, "--output is given more than once; give it once"},
        {{"apply", "in.png", "-o"}, "--output needs a value, FILE"},
        {{"info", "a.png", "b.png"}, "'b.png' is more than info takes"},
        {{"settings", "--type", "foo"}, "--type takes one of grey, gray, rgb, cmyk, not 'foo'"},
        {{"apply", "in.png", "-o", "out.png", "--depth", "16"}, "--depth takes only 8, not '16'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ToolRun run = Fxhost(c.args);
        EXPECT_EQ(run.code, 1);
        ExpectOneComplaint(run, c.reason);
        EXPECT_EQ(run.out, "");
        // None of the option parser's own phrasing comes through.
        for (const char* theirs : {"is required", "At Most", "not expected", "Value ", "not in {"})
            EXPECT_EQ(run.err.find(theirs), std::string::npos) << run.err;
    }
    ToolRun version = Fxhost({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "fxhost 1.0.0\n");
}

// Sends the image through standard input and output, so the pixels come back in run.out and are
// written to a file before they can be decoded.
TEST(Fxhost, PipesThroughStandardInputAndOutput) {
    hosttest::Scratch scratch;
    Picture p = hosttest::Pattern(30, 20, 3);
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("in.ppm"), p));
    ToolRun run = Fxhost({"apply", "-", "-o", "-", "--level", "40"}, "", scratch.Path("in.ppm"));
    ASSERT_EQ(run.code, 0) << run.err;
    hosttest::WriteBytes(scratch.Path("out.ppm"), run.out);
    EXPECT_EQ(Decode(scratch.Path("out.ppm")).samples, hosttest::Expected(p, 3, {40, 40, 40}).samples);
    // --format picks the type of standard output.
    run = Fxhost({"apply", "-", "-o", "-", "--format", "png"}, "", scratch.Path("in.ppm"));
    ASSERT_EQ(run.code, 0) << run.err;
    hosttest::WriteBytes(scratch.Path("out.png"), run.out);
    EXPECT_EQ(Decode(scratch.Path("out.png")).samples, hosttest::Expected(p, 3, {50, 50, 50}).samples);
}

// Five files go in with -j 3; the fourth is broken, and the others must still be written in full.
TEST(Fxhost, ABatchReportsEachFailureAndGoesOn) {
    hosttest::Scratch scratch;
    std::filesystem::create_directories(scratch.Path("out"));
    Picture p = hosttest::Pattern(20, 20, 1);
    std::vector<std::string> args = {"apply", "-d", scratch.Path("out"), "-j", "3", "--level", "60"};
    for (const char* name : {"a.png", "b.pgm", "c.tif", "d.png", "e.png"}) {
        const std::string path = scratch.Path(name);
        if (name[0] == 'b')
            hosttest::WritePnm(path, p);
        else if (name[0] == 'c')
            hosttest::WriteTiff(path, p, COMPRESSION_ADOBE_DEFLATE, false);
        else if (name[0] == 'd')
            hosttest::WriteBytes(path, "broken");
        else
            hosttest::WritePng(path, p);
        args.push_back(path);
    }
    ToolRun run = Fxhost(args);
    // The batch's exit code is that of the file that failed, 2 for one that can't be read.
    EXPECT_EQ(run.code, 2);
    ExpectOneComplaint(run, "d.png");
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(scratch.Path("out")))
        written.push_back(e.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted before the
    // comparison.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"a.png", "b.pgm", "c.tif", "e.png"}));
    for (const std::string& name : written)
        EXPECT_EQ(Decode(scratch.Path("out/" + name)).samples, hosttest::Expected(p, 1, {60}).samples) << name;
}

// Two clusters per channel: Otsu's cut-off falls between them, and the
// chosen level's cut-off lands between them too.
TEST(Fxhost, AutoLevelsSplitEachChannelsClusters) {
    hosttest::Scratch scratch;
    // Each channel has its own pair of clusters, so one level for all three wouldn't do: red's
    // gap, 24 to 100, ends below green's, 124 to 220.
    const int low[3] = {20, 120, 0}, high[3] = {100, 220, 60};
    Picture p{40, 40, 3, {}};
    // Two pixels in three fall in the low cluster, and i % 5 spreads a cluster over five values,
    // such as 20 to 24 for red.
    for (int i = 0; i < 1600; ++i)
        for (int c = 0; c < 3; ++c) p.samples.push_back(static_cast<uint8_t>((i % 3 ? low[c] : high[c]) + i % 5));
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("in.png"), p));
    ToolRun run = Fxhost({"apply", scratch.Path("in.png"), "-o", scratch.Path("out.png"), "--auto"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("parameters \"(-?\\d+) (\\d+) (\\d+) (\\d+) (\\d+)\"")))
        << run.out;
    EXPECT_NE(run.out.find("red"), std::string::npos) << run.out;
    // Group 1 is the leading number and group 5 the fourth level, which an RGB image has no
    // channel for.
    std::vector<int> levels = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    for (int c = 0; c < 3; ++c) {
        // Turns a level into its cut-off, in whole numbers with rounding: level 50 gives threshold
        // 51, then (51 * 255 + 50) / 100 = 130.
        int threshold = 101 - levels[c], cut = (threshold * 255 + 50) / 100;
        // A cluster reaches 4 above its base, so the cut-off must pass low + 4; it may equal high,
        // the lowest value of the upper cluster.
        EXPECT_GT(cut, low[c] + 4) << "channel " << c;
        EXPECT_LE(cut, high[c]) << "channel " << c;
    }
    Picture got = Decode(scratch.Path("out.png"));
    EXPECT_EQ(got.samples, hosttest::Expected(p, 3, levels).samples);
}

// The fields of a JSON line, each as text (a string unquoted), the first
// channel's inside "channels" among them.
std::map<std::string, std::string> JsonFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    // The value must be a string, a number or null. "channels" itself has a list and doesn't
    // match, so the search goes on into that list and finds the fields of its objects.
    static const std::regex field("\"(\\w+)\":(\"([^\"]*)\"|[-0-9.e]+|null)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it)
        if (!fields.count((*it)[1])) fields[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
    return fields;
}

// Every method by name (kapur as maxentropy) through --report json: one
// line a page that a script reads, with the level the method's threshold
// maps to, its cut-off, the share of 255 the output holds, and parameters
// that --params turns into the same output.
TEST(Fxhost, AutoMethodsReportLevelsAScriptCanRead) {
    hosttest::Scratch scratch;
    // A page of paper with a long tail of ink, a few pixels black.
    Picture p{61, 37, 1, {}};
    fxhost::Histogram histogram{};
    for (int i = 0; i < 61 * 37; ++i) {
        // One pixel in seven is ink, from 30 to 179, and the rest paper, from 200 to 239. The
        // histogram is counted along with the samples, so it describes the same pixels the tool
        // will read.
        const int v = i % 7 == 0 ? 30 + i % 150 : 200 + i % 40;
        p.samples.push_back(static_cast<uint8_t>(v));
        ++histogram[v];
    }
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("in.pgm"), p));
    std::vector<std::string> names;
    for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods()) names.push_back(method.name);
    names.push_back("kapur");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fxhost::MethodInfo& method = *fxhost::FindMethod(name);
        ToolRun run = Fxhost(
            {"apply", scratch.Path("in.pgm"), "-o", scratch.Path("out.pgm"), "--auto", name, "--report", "json"});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        std::map<std::string, std::string> f = JsonFields(run.out);
        EXPECT_EQ(f["file"], scratch.Path("in.pgm"));
        EXPECT_EQ(f["page"], "1");
        EXPECT_EQ(f["type"], "grey");
        EXPECT_EQ(f["width"], "61");
        EXPECT_EQ(f["height"], "37");
        EXPECT_EQ(f["method"], method.name);
        std::string fallback;
        // The wanted level is worked out by calling the method directly on the histogram counted
        // above, so this checks the path from file to report, not the method's own arithmetic.
        const int level = fxhost::LevelForHistogram(method.method, histogram, &fallback);
        EXPECT_EQ(f["level"], std::to_string(level));
        EXPECT_EQ(f["cutoff"], std::to_string(fxhost::CutOffForLevel(level)));
        EXPECT_EQ(f["params"], "1 " + std::to_string(level) + " " + std::to_string(level) + " " +
                                   std::to_string(level) + " " + std::to_string(level));
        const Picture out = Decode(scratch.Path("out.pgm"));
        EXPECT_EQ(out.samples, hosttest::Expected(p, 1, {level}).samples);
        const double white = std::count(out.samples.begin(), out.samples.end(), 255) / double(out.samples.size());
        EXPECT_NEAR(std::stod(f["share"]), white, 1e-5);
        // The parameters given back make the same output and the same report, but for the method.
        run = Fxhost({"apply", scratch.Path("in.pgm"), "-o", scratch.Path("again.pgm"), "--params", f["params"],
                      "--report", "json"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(hosttest::ReadBytes(scratch.Path("again.pgm")), hosttest::ReadBytes(scratch.Path("out.pgm")));
        std::map<std::string, std::string> again = JsonFields(run.out);
        // JSON null is kept as the word, since no method was named in this run. The field is then
        // filled in from the first report so that the two maps can be compared whole.
        EXPECT_EQ(again["method"], "null");
        again["method"] = f["method"];
        EXPECT_EQ(again, f);
    }
}

// Each page its own line, the text line by default, JSON on standard error
// when the image goes to standard output, a fallback said where a method
// has no answer, and unknown names refused with the choices.
TEST(Fxhost, ReportsOfPagesFallbacksAndBadNames) {
    hosttest::Scratch scratch;
    hosttest::RawTiff flat, rgb;
    // One value leaves a method nothing to separate, which brings out the fallback; the second
    // page is an ordinary RGB one.
    flat.width = 4, flat.height = 3, flat.data.assign(12, 90);  // one value only
    rgb.width = 5, rgb.height = 2, rgb.photometric = 2, rgb.samples = 3;
    for (int i = 0; i < 30; ++i) rgb.data.push_back(static_cast<uint8_t>(i * 37 % 256));
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("pages.tif"), {flat, rgb}));
    // The image takes standard output here, so the report lines are read from standard error.
    ToolRun run = Fxhost({"apply", scratch.Path("pages.tif"), "-o", "-", "--auto", "minimum", "--report", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream lines(run.err);
    std::string first, second, more;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second)) << run.err;
    EXPECT_FALSE(std::getline(lines, more)) << run.err;
    EXPECT_EQ(JsonFields(first)["page"], "1");
    EXPECT_EQ(JsonFields(first)["fallback"], "one value only; level 50");
    EXPECT_EQ(JsonFields(second)["page"], "2");
    EXPECT_EQ(JsonFields(second)["type"], "RGB");
    // JsonFields keeps the first channel's fields, so blue is looked for in the line itself.
    EXPECT_NE(second.find("{\"channel\":\"blue\",\"level\":"), std::string::npos) << second;

    run = Fxhost({"apply", scratch.Path("pages.tif"), "-o", scratch.Path("out.tif"), "--auto", "yen"});
    ASSERT_EQ(run.code, 0) << run.err;
    // With a named output file the text report goes to standard output. The cut-off 130 is the one
    // that the fallback level 50 stands for.
    EXPECT_NE(run.out.find("page 1: auto levels yen: grey 50 (cut-off 130; one value only; level 50)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("page 2: auto levels yen: red "), std::string::npos) << run.out;

    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"--auto", "otsus"}, "'otsus' is not one of otsu, triangle, yen"},
        {{"--auto", "maxentropy", "--report", "xml"}, "'xml' is not one of text or json"},
    };
    for (const auto& b : bad) {
        std::vector<std::string> args = {"apply", scratch.Path("pages.tif"), "-o", scratch.Path("bad.tif")};
        args.insert(args.end(), b.args.begin(), b.args.end());
        run = Fxhost(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(b.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("bad.tif")));
    }
}

// Without a file, info describes the effect module: its answers to the queries, the functions it
// exports and its defaults. Each expected line ends in a newline, so extra text after it would
// fail. The order of the lines is not checked.
TEST(Fxhost, InfoTellsWhatAHostLearns) {
    ToolRun run = Fxhost({"info"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* line :
         {"query 0: result 1, answer 1\n", "query 1 (units 1, capacity 50): result 1, answer 1\n",
          "query 2: result 1, answer 2\n",
          "exports: FXQuery FXBeginEffect FXApplyEffect FXEndEffect FXBeginParms FXGetParms FXEndParms "
          "DlgProc DllRegisterServer\n",
          "name: Threshold\n", "category: Color Adjust\n", "default parameters: 1 50 50 50 50\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
}

// Lets the tool make its own charts, then treats the RGB chart on disk as the input: the levels
// 50, 25 and 75 applied to it by the oracle must give the threshold file beside it.
TEST(Fxhost, DemoWritesChartsAndTheirThresholds) {
    hosttest::Scratch scratch;
    ToolRun run = Fxhost({"demo", scratch.Dir()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"cmyk-chart.tif", "cmyk-threshold.tif", "grey-chart.png",
                                                         "grey-threshold.png", "rgb-chart.png", "rgb-threshold.png"}));
    EXPECT_NE(run.out.find("rgb-threshold.png"), std::string::npos) << run.out;
    Picture chart = Decode(scratch.Path("rgb-chart.png"));
    EXPECT_EQ(Decode(scratch.Path("rgb-threshold.png")).samples, hosttest::Expected(chart, 3, {50, 25, 75}).samples);
}

// Looks for a few words that a user needs in the help rather than its full text, so the wording
// around them is free to change.
TEST(Fxhost, HelpIsTheManual) {
    for (const char* command : {"apply", "info", "demo"}) {
        SCOPED_TRACE(command);
        ToolRun run = Fxhost({command, "--help"});
        EXPECT_EQ(run.code, 0);
        EXPECT_NE(run.out.find("Exit codes"), std::string::npos) << run.out;
    }
    ToolRun apply = Fxhost({"apply", "--help"});
    for (const char* text : {"--level", "0 to 100", "--params", "-j", "TIFF", "PackBits", "Adobe", "standard input"})
        EXPECT_NE(apply.out.find(text), std::string::npos) << text;
    EXPECT_EQ(Fxhost({}).code, 1) << "a command is required";
}

}  // namespace
