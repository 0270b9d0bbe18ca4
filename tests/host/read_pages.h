// Every page of an image file through the tool's own reader, for tests of
// formats that hold several pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_file.h"

namespace hosttest {

// One page as read: its description, frame rows and alpha samples.
struct PageRead {
    images::ImageDesc desc;
    std::vector<uint8_t> rows, alpha;
};

// Reads every page of 'path'; false with the reader's problem. The reader
// must offer no page past its count.
inline bool ReadPages(const std::string& path, std::vector<PageRead>* pages, images::Problem* problem) {
    auto reader = images::OpenImage(path, problem);
    if (!reader) return false;
    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    for (int page = 0; page < reader->Pages(); ++page) {
        if (page > 0 && !reader->NextPage()) {
            *problem = reader->Error();
            return false;
        }
        PageRead got;
        got.desc = reader->Desc();
        std::vector<uint8_t> row(static_cast<size_t>(got.desc.width) * images::ColourSamples(got.desc.dataType));
        std::vector<uint8_t> alpha(static_cast<size_t>(got.desc.width));
        for (int y = 0; y < got.desc.height; ++y) {
            if (!reader->ReadRow(row.data())) {
                *problem = reader->Error();
                return false;
            }
            got.rows.insert(got.rows.end(), row.begin(), row.end());
            if (got.desc.extraSamples && extras.Pop(alpha.data(), alpha.size()))
                got.alpha.insert(got.alpha.end(), alpha.begin(), alpha.end());
        }
        pages->push_back(got);
    }
    EXPECT_FALSE(reader->NextPage());
    return true;
}

}  // namespace hosttest
