// Image files decoded whole through the tool's own readers (OpenImage), the
// one way the host's tests read a file back: each page's description, its
// frame rows and its extra samples.
//
//   DecodeImage(path, &page)          -> the first page
//   DecodePages(path, &pages)         -> every page; no page past the count
//
// Both return a failed assertion with the reader's reason (also left in
// 'problem' when given), so that a test writes ASSERT_TRUE(DecodeImage(...)).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image_file.h"

namespace hosttest {

// One page as read.
struct DecodedPage {
    images::ImageDesc desc;
    std::vector<uint8_t> rows;    // frame rows, top to bottom
    std::vector<uint8_t> extras;  // each row's extra samples at the file's depth (bytes, or 16-bit values)
};

namespace internal {

inline ::testing::AssertionResult Failed(const images::Problem& why, images::Problem* problem) {
    if (problem != nullptr) *problem = why;
    return ::testing::AssertionFailure() << why.text;
}

// Reads the rest of the reader's current page into 'out'.
inline ::testing::AssertionResult DecodePage(images::ImageReader& reader, images::ExtraRows& extras, DecodedPage* out,
                                             images::Problem* problem) {
    out->desc = reader.Desc();
    const images::ImageDesc& desc = out->desc;
    const std::size_t rowBytes = static_cast<std::size_t>(desc.width) * images::ColourSamples(desc.dataType);
    const std::size_t extraBytes = static_cast<std::size_t>(desc.width) * desc.extraSamples * extras.SampleBytes();
    std::vector<uint8_t> row(rowBytes), extra(extraBytes);
    for (int y = 0; y < desc.height; ++y) {
        if (!reader.ReadRow(row.data())) return Failed(reader.Error(), problem);
        out->rows.insert(out->rows.end(), row.begin(), row.end());
        if (extraBytes > 0 && extras.Pop(extra.data(), extraBytes))
            out->extras.insert(out->extras.end(), extra.begin(), extra.end());
    }
    EXPECT_EQ(extras.Count(), 0u) << "every row's extra samples taken";
    out->desc = reader.Desc();  // as it is after the last row, with the blocks that follow the pixels
    return ::testing::AssertionSuccess();
}

}  // namespace internal

// Reads the first page of 'path'; 'pages' (when given) gets the page count.
inline ::testing::AssertionResult DecodeImage(const std::string& path, DecodedPage* out,
                                              images::Problem* problem = nullptr, int* pages = nullptr) {
    images::Problem opening;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &opening);
    if (!reader) return internal::Failed(opening, problem);
    if (pages != nullptr) *pages = reader->Pages();
    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    return internal::DecodePage(*reader, extras, out, problem);
}

// Reads every page of 'path'. The reader must offer no page past its count.
inline ::testing::AssertionResult DecodePages(const std::string& path, std::vector<DecodedPage>* pages,
                                              images::Problem* problem = nullptr) {
    images::Problem opening;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &opening);
    if (!reader) return internal::Failed(opening, problem);
    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    for (int page = 0; page < reader->Pages(); ++page) {
        if (page > 0 && !reader->NextPage()) return internal::Failed(reader->Error(), problem);
        DecodedPage got;
        if (::testing::AssertionResult read = internal::DecodePage(*reader, extras, &got, problem); !read) return read;
        pages->push_back(std::move(got));
    }
    EXPECT_FALSE(reader->NextPage()) << "no page past the count";
    return ::testing::AssertionSuccess();
}

}  // namespace hosttest
