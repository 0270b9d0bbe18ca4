// WebP against files made and decoded by libwebp directly: read exactly,
// written lossless exactly (or lossy when a quality is given), metadata
// chunks kept, animations and damaged files refused.
#include <gtest/gtest.h>

#include "image_file.h"
#include "metadata.h"
#include "scratch.h"
#include "test_images.h"

namespace {

using hosttest::Picture;
using images::Fault;
using images::FileType;

// A picture whose alpha takes 0 (with colour under it), 255 and between.
Picture WithAlpha(int width, int height) {
    Picture p = hosttest::Pattern(width, height, 4);
    // Zeroes the alpha of pixels 0, 3, 6 and so on, and leaves their three colour samples as they
    // were; a 37 by 11 picture gets 136 such pixels out of 407.
    for (int i = 0; i < width * height; i += 3) p.samples[static_cast<size_t>(i) * 4 + 3] = 0;
    return p;
}

// Frame rows (blue, green, red) and alpha of a picture in file order.
void Split(const Picture& p, std::vector<uint8_t>* rows, std::vector<uint8_t>* alpha) {
    // Steps a whole pixel at a time and needs at least three channels. With three channels nothing
    // is added to alpha, so the expected alpha stays empty.
    for (size_t i = 0; i < p.samples.size(); i += p.channels) {
        // Samples are stored red first, so a pixel 1, 2, 3 goes into the rows as 3, 2, 1.
        rows->insert(rows->end(), {p.samples[i + 2], p.samples[i + 1], p.samples[i]});
        if (p.channels == 4) alpha->push_back(p.samples[i + 3]);
    }
}

TEST(WebPFile, LosslessFilesAreReadExactly) {
    hosttest::Scratch scratch;
    for (const Picture& p : {hosttest::Pattern(37, 11, 3), WithAlpha(37, 11)}) {
        SCOPED_TRACE(p.channels);
        const std::string path = scratch.Path("in.webp");
        ASSERT_TRUE(hosttest::WriteWebP(path, p));
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        EXPECT_EQ(reader->Desc().type, FileType::WebP);
        EXPECT_EQ(reader->Desc().dataType, FRM_DATATYPE_RGB);
        // Alpha is the only extra sample: 3 channels give 0, 4 give 1.
        EXPECT_EQ(reader->Desc().extraSamples, p.channels - 3);
        images::ExtraRows extras;
        // Connected before the first ReadRow, so that the alpha of every row, the first included,
        // can be taken from the queue below.
        reader->CarryExtras(&extras);
        // Rows are tightly packed: 37 pixels of 3 bytes are 111 bytes, with no padding in the
        // comparison.
        std::vector<uint8_t> rows, alpha, row(37 * 3), extra(37);
        for (int y = 0; y < 11; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
            rows.insert(rows.end(), row.begin(), row.end());
            // Alpha is popped once after each row. If a Pop fails, that row's 37 bytes are missing
            // and the comparison after the loop fails.
            if (p.channels == 4 && extras.Pop(extra.data(), extra.size())) alpha.insert(alpha.end(), extra.begin(), extra.end());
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
    images::ImageDesc desc;
    desc.width = p.width;
    desc.height = p.height;
    desc.dataType = type;
    // Two channels mean grey with alpha and four mean colour with alpha; either way one extra
    // sample travels beside the rows.
    desc.extraSamples = p.channels == 4 || p.channels == 2 ? 1 : 0;
    desc.quality = quality;
    // Declared before the writer, which is given its address, so it is destroyed after the writer.
    images::ExtraRows extras;
    images::Problem problem;
    auto writer = images::CreateImage(path, FileType::WebP, desc, &extras, &problem);
    EXPECT_TRUE(writer) << problem.text;
    Picture back;
    // ASSERT macros can't be used in a function that returns a value, so a failed creation is
    // recorded above and an empty picture goes back to the caller.
    if (!writer) return back;
    // The number of colour samples is also the index of the alpha sample: 1 for grey, 3 for
    // colour.
    const int colour = type == FRM_DATATYPE_GREY ? 1 : 3;
    for (int y = 0; y < p.height; ++y) {
        std::vector<uint8_t> row, alpha;
        for (int x = 0; x < p.width; ++x) {
            // For colour, c = 0, 1, 2 picks samples 2, 1, 0, which turns the picture's order into
            // blue, green, red.
            for (int c = 0; c < colour; ++c) row.push_back(p.At(x, y, colour == 3 ? 2 - c : c));
            if (desc.extraSamples) alpha.push_back(p.At(x, y, colour));
        }
        // The row's alpha is queued before WriteRow, so it is there when the writer handles that
        // row.
        if (desc.extraSamples) extras.Push(alpha.data(), alpha.size());
        EXPECT_TRUE(writer->WriteRow(row.data()));
    }
    // The file is read back only after Finish, when the writer has had its chance to complete it.
    EXPECT_TRUE(writer->Finish()) << writer->Error().text;
    EXPECT_TRUE(hosttest::ReadWebP(path, &back));
    return back;
}

TEST(WebPFile, WrittenLosslessUnlessAQualityIsGiven) {
    hosttest::Scratch scratch;
    const Picture rgb = hosttest::Pattern(29, 13, 3), rgba = WithAlpha(29, 13), grey = hosttest::Pattern(29, 13, 1);
    // Quality 0 stands for no quality given, so the samples must come back identical.
    EXPECT_EQ(WriteThrough(scratch.Path("rgb.webp"), FRM_DATATYPE_RGB, rgb, 0).samples, rgb.samples);
    EXPECT_EQ(WriteThrough(scratch.Path("rgba.webp"), FRM_DATATYPE_RGB, rgba, 0).samples, rgba.samples)
        << "colour under transparent pixels is kept";
    Picture greyAsRgb = WriteThrough(scratch.Path("grey.webp"), FRM_DATATYPE_GREY, grey, 0);
    std::vector<uint8_t> tripled;
    // Grey comes back as three equal channels: 377 grey samples become 1131, each value three
    // times in a row.
    for (uint8_t v : grey.samples) tripled.insert(tripled.end(), 3, v);
    EXPECT_EQ(greyAsRgb.channels, 3);
    EXPECT_EQ(greyAsRgb.samples, tripled);
    EXPECT_NE(hosttest::ReadBytes(scratch.Path("rgb.webp")).find("VP8L"), std::string::npos) << "lossless coding";

    // A lossy picture can't be compared sample by sample, so only its size and the kind of its
    // chunk are checked.
    Picture lossy = WriteThrough(scratch.Path("lossy.webp"), FRM_DATATYPE_RGB, rgb, 80);
    EXPECT_EQ(lossy.width, 29);
    EXPECT_EQ(lossy.height, 13);
    const std::string bytes = hosttest::ReadBytes(scratch.Path("lossy.webp"));
    // The chunk name has four characters, the last a space, which tells it apart from VP8L.
    EXPECT_NE(bytes.find("VP8 "), std::string::npos) << "lossy coding";
    EXPECT_EQ(bytes.find("VP8L"), std::string::npos);
}

TEST(WebPFile, IccExifAndXmpChunksAreKept) {
    hosttest::Scratch scratch;
    auto metadata = std::make_shared<images::Metadata>();
    metadata->icc = {0, 0, 1, 2, 'a', 'c', 's', 'p', 9, 9};
    metadata->exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    // The text is 37 characters long. RIFF pads chunks of odd length to an even one, so equality
    // below also shows that the pad byte doesn't end up in the text.
    metadata->xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    images::ImageDesc desc;
    desc.width = 4;
    desc.height = 2;
    desc.dataType = FRM_DATATYPE_RGB;
    desc.metadata = metadata;
    images::Problem problem;
    const std::string path = scratch.Path("meta.webp");
    auto writer = images::CreateImage(path, FileType::WebP, desc, nullptr, &problem);
    ASSERT_TRUE(writer) << problem.text;
    const uint8_t row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The picture has two rows, so Finish comes after exactly two WriteRow calls; the && chain
    // stops at the first failure and leaves its error to be printed.
    ASSERT_TRUE(writer->WriteRow(row) && writer->WriteRow(row) && writer->Finish()) << writer->Error().text;
    auto reader = images::OpenImage(path, &problem);
    ASSERT_TRUE(reader) << problem.text;
    ASSERT_TRUE(reader->Desc().metadata);
    EXPECT_EQ(reader->Desc().metadata->icc, metadata->icc);
    EXPECT_EQ(reader->Desc().metadata->exif, metadata->exif);
    EXPECT_EQ(reader->Desc().metadata->xmp, metadata->xmp);
    // Both rows were written alike, so reading one is enough; it also shows that the metadata
    // chunks don't disturb the pixels.
    std::vector<uint8_t> got(12);
    ASSERT_TRUE(reader->ReadRow(got.data()));
    EXPECT_EQ(got, std::vector<uint8_t>(row, row + 12));
}

TEST(WebPFile, AnimationsAndDamagedFilesAreRefused) {
    hosttest::Scratch scratch;
    const Picture p = hosttest::Pattern(16, 8, 3);
    ASSERT_TRUE(hosttest::WriteAnimatedWebP(scratch.Path("animated.webp"), p, 3));
    ASSERT_TRUE(hosttest::WriteWebP(scratch.Path("good.webp"), p));
    const std::string good = hosttest::ReadBytes(scratch.Path("good.webp"));
    // The RIFF header still gives the full length, which the file no longer has.
    hosttest::WriteBytes(scratch.Path("cut.webp"), good.substr(0, good.size() - 10));
    // A RIFF header takes 12 bytes, so 10 bytes end in the middle of the WEBP tag.
    hosttest::WriteBytes(scratch.Path("header.webp"), good.substr(0, 10));
    std::string garbled = good;
    // The first 30 bytes, with the RIFF header, stay intact, so the file still looks like WebP;
    // every byte after them changes, since the mask isn't zero.
    for (size_t i = 30; i < garbled.size(); ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    hosttest::WriteBytes(scratch.Path("garbled.webp"), garbled);
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"animated.webp", Fault::Unsupported, "animated"},
        {"cut.webp", Fault::Unreadable, "truncated"},
        {"header.webp", Fault::Unreadable, ""},
        {"garbled.webp", Fault::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images::Problem problem;
        auto reader = images::OpenImage(scratch.Path(c.name), &problem);
        EXPECT_FALSE(reader);
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        EXPECT_FALSE(problem.text.empty());
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }
    // WebP allows at most 16383 pixels a side. The writer must refuse the width at creation,
    // before a row is written, and name the limit in its message.
    images::ImageDesc huge;
    huge.width = 20000;
    huge.height = 2;
    images::Problem problem;
    EXPECT_FALSE(images::CreateImage(scratch.Path("huge.webp"), FileType::WebP, huge, nullptr, &problem));
    EXPECT_NE(problem.text.find("16383"), std::string::npos) << problem.text;
}

}  // namespace
