// WebP against files made and decoded by libwebp directly: read exactly,
// written lossless exactly (or lossy when a quality is given), metadata
// chunks kept, animations read frame by frame as the pages they show,
// damaged files refused.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include "formats.h"
#include "image_file.h"
#include "host/decode_image.h"
#include "metadata.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::DecodedPage;
using hosttest::DecodePages;

using hosttest::Picture;
using images::Fault;

// A picture whose alpha takes 0 (with colour under it), 255 and between.
Picture WithAlpha(int width, int height) {
    // Only the alpha byte of each third pixel is changed, so pixel 3 has byte 15 set to 0 while
    // bytes 12 to 14 keep their colour. The lossless writing test depends on that hidden colour.
    Picture p = hosttest::Pattern(width, height, 4);
    for (int i = 0; i < width * height; i += 3) p.samples[static_cast<size_t>(i) * 4 + 3] = 0;
    return p;
}

// Frame rows (blue, green, red) and alpha of a picture in file order.
void Split(const Picture& p, std::vector<uint8_t>* rows, std::vector<uint8_t>* alpha) {
    // Needs three or four channels, since each step reads samples i to i + 2. Samples 10, 20, 30
    // go out as 30, 20, 10. Both vectors are appended to and never cleared, so callers pass empty
    // ones.
    for (size_t i = 0; i < p.samples.size(); i += p.channels) {
        rows->insert(rows->end(), {p.samples[i + 2], p.samples[i + 1], p.samples[i]});
        // With three channels the alpha vector stays untouched, so opaque pictures compare as
        // empty against empty.
        if (p.channels == 4) alpha->push_back(p.samples[i + 3]);
    }
}

TEST(WebPFile, LosslessFilesAreReadExactly) {
    hosttest::Scratch scratch;
    for (const Picture& p : {hosttest::Pattern(37, 11, 3), WithAlpha(37, 11)}) {
        SCOPED_TRACE(p.channels);
        const std::string path = scratch.Path("in.webp");
        // The file is made without CreateImage, so a mistake shared by the project's reader and
        // writer cannot hide here.
        ASSERT_TRUE(hosttest::WriteWebP(path, p));
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        EXPECT_EQ(reader->Desc().format, &images::FindFormat("webp"));
        EXPECT_EQ(reader->Desc().dataType, FRM_DATATYPE_RGB);
        // Gives 0 for the three-channel picture and 1 for the one with alpha.
        EXPECT_EQ(reader->Desc().extraSamples, p.channels - 3);
        images::ExtraRows extras;
        // The queue is handed over before the first ReadRow, so that the alpha of row 0 is already
        // collected. Each row then leaves 37 bytes to pop.
        reader->CarryExtras(&extras);
        std::vector<uint8_t> rows, alpha, row(37 * 3), extra(37);
        for (int y = 0; y < 11; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
            rows.insert(rows.end(), row.begin(), row.end());
            // A failed Pop is not reported here; it leaves the alpha vector short, which the
            // comparison after the loop catches.
            if (p.channels == 4 && extras.Pop(extra.data(), extra.size()))
                alpha.insert(alpha.end(), extra.begin(), extra.end());
        }
        // Compared with what libwebp decodes: its own lossless coder clears
        // the colour of transparent pixels.
        Picture decoded;
        ASSERT_TRUE(hosttest::ReadWebP(path, &decoded));
        std::vector<uint8_t> expectRows, expectAlpha;
        Split(decoded, &expectRows, &expectAlpha);
        EXPECT_EQ(rows, expectRows);
        EXPECT_EQ(alpha, expectAlpha);
    }
}

// Writes rows through the codec; returns what libwebp decodes of the file.
Picture WriteThrough(const std::string& path, FRMDATATYPE type, const Picture& p, int quality) {
    // The data type must suit the picture: grey takes sample 0 as its colour, anything else needs
    // three colour samples. Quality 0 is what the tests pass for lossless.
    images::ImageDesc desc;
    desc.width = p.width;
    desc.height = p.height;
    desc.dataType = type;
    // Two channels mean grey with alpha and four mean RGB with alpha; in both the alpha is the
    // last sample.
    desc.extraSamples = p.channels == 4 || p.channels == 2 ? 1 : 0;
    desc.quality = quality;
    images::ExtraRows extras;
    images::Problem problem;
    auto writer = images::CreateImage(path, images::FindFormat("webp"), desc, &extras, &problem);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function returns a Picture. The early return below then keeps the null writer from being
    // used.
    EXPECT_TRUE(writer) << problem.text;
    Picture back;
    if (!writer) return back;
    const int colour = type == FRM_DATATYPE_GREY ? 1 : 3;
    for (int y = 0; y < p.height; ++y) {
        std::vector<uint8_t> row, alpha;
        for (int x = 0; x < p.width; ++x) {
            // Turns the picture's red, green, blue into the blue, green, red of frame rows: c = 0
            // reads sample 2 and c = 2 reads sample 0. Grey reads sample 0 as it is.
            for (int c = 0; c < colour; ++c) row.push_back(p.At(x, y, colour == 3 ? 2 - c : c));
            // The alpha follows the colour samples, so its index equals their count: 3 for RGBA, 1
            // for grey with alpha.
            if (desc.extraSamples) alpha.push_back(p.At(x, y, colour));
        }
        // The row's alpha is queued before its colour is written, so the writer can find both when
        // WriteRow runs.
        if (desc.extraSamples) extras.Push(alpha.data(), alpha.size());
        EXPECT_TRUE(writer->WriteRow(row.data()));
    }
    // Finish must come before the read back: libwebp encodes a picture as a whole, so rows alone
    // do not promise a complete file.
    EXPECT_TRUE(writer->Finish()) << writer->Error().text;
    EXPECT_TRUE(hosttest::ReadWebP(path, &back));
    return back;
}

TEST(WebPFile, WrittenLosslessUnlessAQualityIsGiven) {
    hosttest::Scratch scratch;
    const Picture rgb = hosttest::Pattern(29, 13, 3), rgba = WithAlpha(29, 13), grey = hosttest::Pattern(29, 13, 1);
    EXPECT_EQ(WriteThrough(scratch.Path("rgb.webp"), FRM_DATATYPE_RGB, rgb, 0).samples, rgb.samples);
    // Exact equality includes the colour of pixels with alpha 0, which libwebp's lossless coder
    // clears unless told to be exact.
    EXPECT_EQ(WriteThrough(scratch.Path("rgba.webp"), FRM_DATATYPE_RGB, rgba, 0).samples, rgba.samples)
        << "colour under transparent pixels is kept";
    Picture greyAsRgb = WriteThrough(scratch.Path("grey.webp"), FRM_DATATYPE_GREY, grey, 0);
    std::vector<uint8_t> tripled;
    // The file has no grey form, so each grey value v is expected back as v, v, v: 29 x 13 = 377
    // samples become 1131.
    for (uint8_t v : grey.samples) tripled.insert(tripled.end(), 3, v);
    EXPECT_EQ(greyAsRgb.channels, 3);
    EXPECT_EQ(greyAsRgb.samples, tripled);
    // VP8L names the chunk of lossless data; the lossy chunk is "VP8 " with a trailing space, so
    // the two searches cannot match the same name.
    EXPECT_NE(hosttest::ReadBytes(scratch.Path("rgb.webp")).find("VP8L"), std::string::npos) << "lossless coding";

    // Lossy coding changes the samples, so only the size and the kind of chunk are checked.
    Picture lossy = WriteThrough(scratch.Path("lossy.webp"), FRM_DATATYPE_RGB, rgb, 80);
    EXPECT_EQ(lossy.width, 29);
    EXPECT_EQ(lossy.height, 13);
    const std::string bytes = hosttest::ReadBytes(scratch.Path("lossy.webp"));
    EXPECT_NE(bytes.find("VP8 "), std::string::npos) << "lossy coding";
    EXPECT_EQ(bytes.find("VP8L"), std::string::npos);
}

TEST(WebPFile, IccExifAndXmpChunksAreKept) {
    hosttest::Scratch scratch;
    auto metadata = std::make_shared<images::Metadata>();
    // The blocks are compared byte for byte after the round trip.
    metadata->icc = {0, 0, 1, 2, 'a', 'c', 's', 'p', 9, 9};
    metadata->exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    metadata->xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    images::ImageDesc desc;
    desc.width = 4;
    desc.height = 2;
    desc.dataType = FRM_DATATYPE_RGB;
    desc.metadata = metadata;
    images::Problem problem;
    const std::string path = scratch.Path("meta.webp");
    auto writer = images::CreateImage(path, images::FindFormat("webp"), desc, nullptr, &problem);
    ASSERT_TRUE(writer) << problem.text;
    // Four pixels of three bytes make one row, and the same row is written twice to fill the
    // height of 2.
    const uint8_t row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The chain stops at the first call that fails, so the error text printed belongs to that
    // call.
    ASSERT_TRUE(writer->WriteRow(row) && writer->WriteRow(row) && writer->Finish()) << writer->Error().text;
    auto reader = images::OpenImage(path, &problem);
    ASSERT_TRUE(reader) << problem.text;
    ASSERT_TRUE(reader->Desc().metadata);
    EXPECT_EQ(reader->Desc().metadata->icc, metadata->icc);
    EXPECT_EQ(reader->Desc().metadata->exif, metadata->exif);
    EXPECT_EQ(reader->Desc().metadata->xmp, metadata->xmp);
    std::vector<uint8_t> got(12);
    ASSERT_TRUE(reader->ReadRow(got.data()));
    EXPECT_EQ(got, std::vector<uint8_t>(row, row + 12));
}

TEST(WebPFile, DamagedFilesAreRefused) {
    hosttest::Scratch scratch;
    const Picture p = hosttest::Pattern(16, 8, 3);
    ASSERT_TRUE(hosttest::WriteWebP(scratch.Path("good.webp"), p));
    const std::string good = hosttest::ReadBytes(scratch.Path("good.webp"));
    // The length in the RIFF header still counts the ten bytes cut off, which is how the loss can
    // be noticed.
    hosttest::WriteBytes(scratch.Path("cut.webp"), good.substr(0, good.size() - 10));
    // Ten bytes do not even complete the 12-byte RIFF header that opens a WebP file.
    hosttest::WriteBytes(scratch.Path("header.webp"), good.substr(0, 10));
    std::string garbled = good;
    // XOR with a nonzero value changes each byte from offset 30 on. The RIFF header and the first
    // chunk's header lie before that and stay intact, so the file still looks like WebP.
    for (size_t i = 30; i < garbled.size(); ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    hosttest::WriteBytes(scratch.Path("garbled.webp"), garbled);
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"cut.webp", Fault::Unreadable, "truncated"},
        {"header.webp", Fault::Unreadable, ""},
        {"garbled.webp", Fault::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images::Problem problem;
        auto reader = images::OpenImage(scratch.Path(c.name), &problem);
        // EXPECT lets the loop go on to the remaining files after a failure.
        EXPECT_FALSE(reader);
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_FALSE(problem.text.empty());
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }
    images::ImageDesc huge;
    // WebP allows at most 16383 pixels on a side. The width of 20000 has to be refused when the
    // image is created, before a row is written, with the limit named in the reason.
    huge.width = 20000;
    huge.height = 2;
    images::Problem problem;
    EXPECT_FALSE(images::CreateImage(scratch.Path("huge.webp"), images::FindFormat("webp"), huge, nullptr, &problem));
    EXPECT_NE(problem.text.find("16383"), std::string::npos) << problem.text;
}

// A picture of 'channels' samples whose alpha, when it has one, is 0 on
// every third pixel, else 255.
Picture Still(int width, int height, int channels, int seed) {
    Picture p{width, height, channels, {}};
    for (int i = 0; i < width * height; ++i) {
        // The casts wrap modulo 256: with seed 0, pixel 20 has 260, 140 and 155, stored as 4, 140
        // and 155. Different seeds give frames that can be told apart.
        p.samples.insert(p.samples.end(),
                         {uint8_t(i * 13 + seed), uint8_t(i * 7 + seed * 3), uint8_t(255 - i * 5 - seed)});
        // The seed also shifts the transparent pixels: seed 0 clears pixels 0, 3, 6, and seed 1
        // clears 2, 5, 8. Their colour stays as computed.
        if (channels == 4) p.samples.push_back((i + seed) % 3 == 0 ? 0 : 255);
    }
    return p;
}

// The pages the frames show, drawn the plain way on a transparent canvas of
// RGBA: a blended frame's transparent pixel leaves the canvas beneath.
std::vector<Picture> Compose(int width, int height, const std::vector<hosttest::WebPFrame>& frames) {
    Picture canvas{width, height, 4, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
    std::vector<Picture> pages;
    for (const hosttest::WebPFrame& f : frames) {
        const Picture& p = f.picture;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // A frame without alpha counts as opaque, so blending makes no difference to it.
                const uint8_t a = p.channels == 4 ? p.At(x, y, 3) : 255;
                // Alpha is either 0 or 255 in these frames, so blending comes down to skipping or
                // overwriting and no colours are mixed. An unblended transparent pixel does
                // overwrite the canvas, colour and alpha alike.
                if (f.blend && a == 0) continue;
                for (int c = 0; c < 3; ++c) canvas.At(f.x + x, f.y + y, c) = p.At(x, y, c);
                canvas.At(f.x + x, f.y + y, 3) = a;
            }
        // The page is copied before any clearing, because clearing a frame affects only what later
        // frames are drawn on.
        pages.push_back(canvas);
        // Clears the frame's whole rectangle, including pixels that blending skipped, back to
        // transparent zeros.
        if (f.clearAfter)
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    for (int c = 0; c < 4; ++c) canvas.At(f.x + x, f.y + y, c) = 0;
    }
    return pages;
}

// Compares a page read with a page drawn; 'alpha' whether the page carries it.
void ExpectPage(const DecodedPage& got, const Picture& want, bool alpha) {
    std::vector<uint8_t> rows, wantAlpha;
    Split(want, &rows, &wantAlpha);
    EXPECT_EQ(got.desc.dataType, FRM_DATATYPE_RGB);
    EXPECT_EQ(got.desc.extraSamples, alpha ? 1 : 0);
    // Colour under transparent pixels is compared too, so the reader must keep it just as Compose
    // does.
    EXPECT_EQ(got.rows, rows);
    // Without carried alpha the drawn page must be opaque throughout; otherwise the case itself
    // was declared wrongly.
    if (alpha)
        EXPECT_EQ(got.extras, wantAlpha);
    else
        EXPECT_EQ(wantAlpha, std::vector<uint8_t>(wantAlpha.size(), 255)) << "a page shows a transparent pixel";
}

TEST(WebPFile, AnimationsAreReadAsThePagesTheyShow) {
    hosttest::Scratch scratch;
    using hosttest::WebPFrame;
    struct Case {
        const char* name;
        // Frame offsets are even throughout, since the format stores them halved.
        std::vector<WebPFrame> frames;
        // Holds for the whole file, not per page: the second case opens with an opaque page that
        // still carries alpha. The third has no frame with alpha, but its 4 x 3 first frame leaves
        // the rest of the 10 x 6 canvas transparent.
        bool alpha;
    };
    const Case cases[] = {
        {"opaque frames placed within the canvas",
         {{0, 0, Still(10, 6, 3, 0), false, false},
          {2, 2, Still(4, 3, 3, 1), false, false},
          {6, 0, Still(4, 6, 3, 2), true, false}},
         false},
        {"transparency, blending and clearing",
         {{0, 0, Still(10, 6, 3, 0), false, false},
          {2, 2, Still(4, 3, 4, 1), true, true},
          {4, 0, Still(6, 4, 4, 2), false, false},
          {0, 2, Still(4, 4, 3, 3), true, true},
          {2, 0, Still(8, 2, 4, 4), true, false}},
         true},
        {"a first frame smaller than the canvas",
         {{4, 2, Still(4, 3, 3, 5), false, false}, {0, 0, Still(2, 2, 3, 6), false, false}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("anim.webp");
        ASSERT_TRUE(hosttest::WriteWebPFrames(path, 10, 6, c.frames));
        const std::vector<Picture> want = Compose(10, 6, c.frames);
        std::vector<DecodedPage> got;
        images::Problem problem;
        ASSERT_TRUE(DecodePages(path, &got, &problem)) << problem.text;
        // Must stop on a mismatch, as the loop indexes both vectors by the same page.
        ASSERT_EQ(got.size(), want.size());
        for (size_t page = 0; page < got.size(); ++page) {
            SCOPED_TRACE(page + 1);
            EXPECT_EQ(got[page].desc.width, 10);
            EXPECT_EQ(got[page].desc.height, 6);
            ExpectPage(got[page], want[page], c.alpha);
        }
    }

    // Whole frames given to libwebp's animation encoder, which places and
    // disposes of them as it likes: each page is the frame given.
    std::vector<Picture> frames = {Still(12, 8, 3, 0), Still(12, 8, 3, 0), Still(12, 8, 3, 0)};
    // Inverts the red of pixels 30 to 49, which run from row 2, column 6 to row 4, column 1. The
    // rest equals the first frame, so the encoder is free to store just a small changed area.
    for (int i = 0; i < 20; ++i) frames[1].samples[static_cast<size_t>(30 + i) * 3] ^= 0xff;
    // A flat frame of 90, whose first four pixels then take the values 0, 20 and so on up to 220.
    frames[2].samples.assign(frames[2].samples.size(), 90);
    for (int i = 0; i < 12; ++i) frames[2].samples[i] = static_cast<uint8_t>(i * 20);
    ASSERT_TRUE(hosttest::WriteAnimatedWebP(scratch.Path("encoded.webp"), frames));
    std::vector<DecodedPage> got;
    images::Problem problem;
    ASSERT_TRUE(DecodePages(scratch.Path("encoded.webp"), &got, &problem)) << problem.text;
    ASSERT_EQ(got.size(), frames.size());
    for (size_t page = 0; page < got.size(); ++page) {
        SCOPED_TRACE(page + 1);
        std::vector<uint8_t> rows, alpha;
        Split(frames[page], &rows, &alpha);
        EXPECT_EQ(got[page].rows, rows);
        // The encoder decides whether the file carries alpha. If it does, each of the 96 pixels
        // must be opaque; if not, no extras are expected.
        EXPECT_EQ(got[page].extras, std::vector<uint8_t>(got[page].desc.extraSamples ? rows.size() / 3 : 0, 255));
    }
}

// Through the tool: every page into a TIFF, one page picked, a one-page type
// refused, damage in a later frame reported with no output.
TEST(WebPFile, AnimationsAreThresholdedPageByPage) {
    hosttest::Scratch scratch;
    const std::vector<hosttest::WebPFrame> frames = {{0, 0, Still(10, 6, 3, 0), false, false},
                                                     {2, 2, Still(4, 3, 4, 1), true, true},
                                                     {4, 0, Still(6, 4, 4, 2), false, false}};
    const std::string in = scratch.Path("anim.webp");
    ASSERT_TRUE(hosttest::WriteWebPFrames(in, 10, 6, frames));
    std::vector<Picture> want = Compose(10, 6, frames);
    // Thresholds the expected colours only; each fourth sample is alpha and must pass through the
    // tool unchanged.
    for (Picture& p : want)
        for (size_t i = 0; i < p.samples.size(); ++i)
            if (i % 4 != 3) p.samples[i] = hosttest::ThresholdOracle(40, p.samples[i]);

    hosttest::ToolRun run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("all.tif"), "--level", "40"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<DecodedPage> got;
    images::Problem problem;
    ASSERT_TRUE(DecodePages(scratch.Path("all.tif"), &got, &problem)) << problem.text;
    ASSERT_EQ(got.size(), want.size());
    for (size_t page = 0; page < got.size(); ++page) {
        SCOPED_TRACE(page + 1);
        ExpectPage(got[page], want[page], true);
    }
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("p2.png"), "--level", "40", "--page", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    Picture png;
    ASSERT_TRUE(hosttest::ReadPng(scratch.Path("p2.png"), &png));
    // Pages count from 1 on the command line, so --page 2 is want[1], compared as RGBA samples.
    EXPECT_EQ(png.samples, want[1].samples);
    run = hosttest::Fxhost({"info", in});
    EXPECT_EQ(run.code, 0) << run.err;
    // The newline ends the number, so a count such as 30 would not match.
    EXPECT_NE(run.out.find("pages: 3\n"), std::string::npos) << run.out;

    // The last frame's coded data garbled past its header.
    std::string bytes = hosttest::ReadBytes(in);
    // Points into the string without copying it, so bytes must not be changed or resized until the
    // demuxer is deleted.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    ASSERT_NE(demux, nullptr);
    WebPIterator frame;
    // Frame numbers start at 1, so 3 is the last of the three frames.
    ASSERT_TRUE(WebPDemuxGetFrame(demux, 3, &frame));
    // The fragment points into the same buffer, so the difference is its offset in the file. Both
    // values are taken before the iterator is released.
    const size_t start = static_cast<size_t>(frame.fragment.bytes - data.bytes), size = frame.fragment.size;
    WebPDemuxReleaseIterator(&frame);
    WebPDemuxDelete(demux);
    // Keeps the fragment's first 13 bytes: 8 of chunk header and 5 that open lossless data and
    // hold its size. The damage then lies in the coded pixels of frame 3 alone.
    for (size_t i = start + 8 + 5; i < start + size; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    hosttest::WriteBytes(scratch.Path("damaged.webp"), bytes);
    // Listed after the damaged input is written, so only files left behind by the two failing runs
    // could change the listing.
    const std::vector<std::string> before = scratch.Files();
    run = hosttest::Fxhost({"apply", scratch.Path("damaged.webp"), "-o", scratch.Path("out.tif"), "--level", "40"});
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("frame 3"), std::string::npos) << run.err;
    // A WebP output takes one page here, so three pages without a choice are expected to fail with
    // code 3 and a hint at --page, where damaged input gives 2.
    run = hosttest::Fxhost({"apply", in, "-o", scratch.Path("out.webp")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("--page"), std::string::npos) << run.err;
    EXPECT_EQ(scratch.Files(), before);
}

}  // namespace
