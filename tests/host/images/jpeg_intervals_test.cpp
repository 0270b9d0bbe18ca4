// JPEG written in restart intervals encoded apart: for every colour model
// and shape (odd sizes, one row, shorter than an interval, the widest JPEG
// holds), bands encoded on threads of their own in reverse order make the
// bytes that rows given one at a time make, and the library decodes the
// file to exactly the pixels of one encoder over the whole image with the
// same settings and no restart intervals. The tsan preset runs these.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/scratch.h"
#include "host/test_images.h"
#include "formats.h"
#include "image_file.h"
#include "jpeg_form.h"

namespace {

using hosttest::Picture;

// The picture's rows in the frame's layout: blue, green, red; ink.
std::vector<unsigned char> FrameRows(const Picture& p) {
    std::vector<unsigned char> rows(p.samples.begin(), p.samples.end());
    if (p.channels == 3)
        for (std::size_t i = 0; i + 2 < rows.size(); i += 3) std::swap(rows[i], rows[i + 2]);
    return rows;
}

images::ImageDesc DescOf(const Picture& p, bool adobe) {
    images::ImageDesc desc;
    desc.width = p.width;
    desc.height = p.height;
    desc.dataType = p.channels == 1 ? FRM_DATATYPE_GREY : p.channels == 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_CMYK;
    auto form = std::make_shared<images::JpegForm>();  // a JPEG input's CMYK convention is kept
    form->cmykInverted = adobe;
    desc.form = form;
    return desc;
}

// Rows one at a time; returns the rows an interval, or -1 on failure.
int WriteByRows(const std::string& path, const Picture& p, bool adobe) {
    images::Problem problem;
    auto writer = images::CreateImage(path, images::FindFormat("jpeg"), DescOf(p, adobe), nullptr, &problem);
    if (!writer) return -1;
    const std::vector<unsigned char> rows = FrameRows(p);
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * p.channels;
    for (int y = 0; y < p.height; ++y)
        if (!writer->WriteRow(rows.data() + rowBytes * y)) return -1;
    return writer->Finish() ? writer->ParallelBandRows() : -1;
}

// Bands of 'intervals' intervals, each encoded on a thread of its own,
// started from the bottom; committed top to bottom. Returns the bands, or -1
// on failure.
int WriteByBands(const std::string& path, const Picture& p, bool adobe, int intervals) {
    images::Problem problem;
    auto writer = images::CreateImage(path, images::FindFormat("jpeg"), DescOf(p, adobe), nullptr, &problem);
    if (!writer || writer->ParallelBandRows() <= 0) return -1;
    std::vector<unsigned char> rows = FrameRows(p);
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * p.channels;
    const int bandRows = writer->ParallelBandRows() * intervals;
    std::vector<images::RowBand> bands;
    for (int first = 0; first < p.height; first += bandRows) {
        images::RowBand band;
        band.first = first;
        band.count = std::min(bandRows, p.height - first);
        band.rows = rows.data() + rowBytes * first;
        bands.push_back(std::move(band));
    }
    std::vector<char> encoded(bands.size());
    std::vector<std::thread> threads;
    for (std::size_t b = bands.size(); b-- > 0;)
        threads.emplace_back([&, b] {
            images::Problem failure;
            encoded[b] = writer->EncodeBand(bands[b], &failure);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t b = 0; b < bands.size(); ++b)
        if (!encoded[b] || !writer->CommitBand(bands[b], &problem)) return -1;
    return writer->Finish() ? static_cast<int>(bands.size()) : -1;
}

TEST(JpegIntervals, BandsInAnyOrderMakeTheBytesOfRowsAndThePixelsOfOneEncoder) {
    hosttest::Scratch scratch;
    struct Case {
        int width, height, channels;
        bool adobe;
        bool severalIntervals;
    } cases[] = {
        {301, 97, 3, false, true},   // odd size, the last interval short
        {301, 200, 3, false, true},  // bands of two intervals, then one
        {64, 1, 3, false, false},    // one row
        {40, 5, 1, false, false},    // shorter than an interval
        {257, 70, 1, false, true},   // grey
        {123, 77, 4, true, true},    // CMYK stored inverted, with the Adobe marker
        {123, 77, 4, false, true},   // CMYK stored as ink
        {65500, 9, 1, false, true},  // the widest a JPEG may be
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " channels " << c.channels << (c.adobe ? " Adobe" : ""));
        const Picture p = hosttest::Pattern(c.width, c.height, c.channels);
        const std::string byRows = scratch.Path("rows.jpg"), byBands = scratch.Path("bands.jpg"),
                          one = scratch.Path("one.jpg");
        const int intervalRows = WriteByRows(byRows, p, c.adobe);
        ASSERT_GT(intervalRows, 0);
        for (int intervals : {1, 2}) {
            const int bands = WriteByBands(byBands, p, c.adobe, intervals);
            ASSERT_GT(bands, 0) << intervals;
            if (intervals == 1) {
                EXPECT_EQ(bands > 1, c.severalIntervals) << bands;
            }
            EXPECT_EQ(hosttest::ReadBytes(byBands), hosttest::ReadBytes(byRows)) << intervals;
        }

        // One encoder of the library's own over the file's samples: the
        // stored CMYK of an Adobe file is 255 - ink.
        Picture stored = p;
        if (c.adobe)
            for (uint8_t& v : stored.samples) v = static_cast<uint8_t>(255 - v);
        ASSERT_TRUE(hosttest::WriteJpeg(one, stored, c.adobe, 95, /*fullResolution=*/true));
        Picture expected, got;
        bool expectedAdobe = false, gotAdobe = false;
        ASSERT_TRUE(hosttest::ReadJpeg(one, &expected, &expectedAdobe));
        ASSERT_TRUE(hosttest::ReadJpeg(byRows, &got, &gotAdobe));
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(gotAdobe, expectedAdobe);
        EXPECT_TRUE(got.samples == expected.samples);
    }
}

}  // namespace
