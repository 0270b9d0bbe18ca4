// The driver shared by the image reader targets: open the bytes with one
// reader, then read rows as the host does, page by page (a few pages), each into a buffer with guard
// bytes after it. A reader must refuse what it cannot read with a reason,
// describe what it opens within the limits it promises, and write no byte
// past a row. A file whose claims need more memory than there is may end in
// std::bad_alloc, as the host expects (it reports the image as too large);
// run.sh caps single allocations so that such claims end that way.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "formats.h"
#include "fuzz/fuzz_check.h"
#include "image_file.h"
#include "reader_limits.h"

namespace fuzz {

// Rows are read up to this many bytes of pixels, so that a tiny file that
// claims a vast image (and a reader that makes up missing rows) ends in time.
constexpr size_t kPixelBudget = size_t(4) << 20;

// What one input may cost, through the readers' own limits as a user sets
// them (fxhost --max-pixels, --max-pages): a page of 256 x 256 pixels, as
// many pages as the targets read. A tiny file that claims a vast screen or
// canvas is refused at once, so time goes to parsing, not to filling pixels.
constexpr uint64_t kFuzzPagePixels = uint64_t{1} << 16;
constexpr int kFuzzPages = 8;

inline void LimitReaders() {
    static const bool limited = [] {
        images::SetReaderLimits({kFuzzPagePixels, kFuzzPages});
        return true;
    }();
    (void)limited;
}

// Reads the page as the host's band pipeline does: a reader that offers
// bands of its own height says they may be read in any order, so they are
// read last band first; any other reader is read top to bottom in bands of
// kBandRows. Each band has guard bytes after it.
constexpr int kBandRows = 16;

inline void ReadBands(images::ImageReader& reader) {
    const images::ImageDesc& desc = reader.Desc();
    const bool anyOrder = reader.ParallelBandRows() > 0;
    const int bandRows = anyOrder ? reader.ParallelBandRows() : kBandRows;
    const size_t rowBytes = static_cast<size_t>(desc.width) * images::ColourSamples(desc.dataType);
    if (rowBytes * static_cast<size_t>(bandRows) > kPixelBudget) return;
    constexpr size_t kGuard = 16;
    const size_t bandBytes = rowBytes * static_cast<size_t>(bandRows);
    std::vector<unsigned char> rows(bandBytes + kGuard, 0x5A);
    const int bands = static_cast<int>((int64_t{desc.height} + bandRows - 1) / bandRows);
    size_t read = 0;
    for (int n = 0; n < bands && read < kPixelBudget; ++n) {
        const int i = anyOrder ? bands - 1 - n : n;
        images::RowBand band;
        band.first = i * bandRows;
        band.count = std::min(bandRows, desc.height - band.first);
        band.rows = rows.data();
        images::Problem problem;
        const bool ok = reader.ReadBand(band, &problem);
        for (size_t g = 0; g < kGuard; ++g) FUZZ_CHECK(rows[bandBytes + g] == 0x5A);
        if (!ok) {
            FUZZ_CHECK(problem.fault != images::Fault::None && !problem.text.empty());
            return;
        }
        read += rowBytes * static_cast<size_t>(band.count);
    }
}

// Reads the page row by row, or by bands when 'bands' is set and the page
// has no extra samples (as the host reads those).
inline void ReadWhole(images::ImageReader& reader, bool bands = false) {
    if (bands && reader.Desc().extraSamples == 0) {
        ReadBands(reader);
        return;
    }
    const images::ImageDesc& desc = reader.Desc();
    FUZZ_CHECK(desc.width > 0 && desc.width <= images::kMaxWidth && desc.height > 0);
    FUZZ_CHECK(desc.dataType == 0 || desc.dataType == 3 || desc.dataType == 4);
    FUZZ_CHECK(desc.extraSamples >= 0);
    FUZZ_CHECK(desc.bitsPerSample == 8 || desc.bitsPerSample == 16);
    images::ExtraRows extras;
    reader.CarryExtras(&extras);
    // The queue goes when this returns: the reader must not keep it.
    struct Detach {
        images::ImageReader& reader;
        ~Detach() { reader.CarryExtras(nullptr); }
    } detach{reader};
    const size_t rowBytes = static_cast<size_t>(desc.width) * images::ColourSamples(desc.dataType);
    const size_t extraBytes = static_cast<size_t>(desc.width) * desc.extraSamples * extras.SampleBytes();
    constexpr size_t kGuard = 16;
    std::vector<unsigned char> row(rowBytes + kGuard, 0x5A);
    std::vector<unsigned char> extra(extraBytes ? extraBytes : 1);
    size_t read = 0;
    for (int y = 0; y < desc.height && read < kPixelBudget; ++y, read += rowBytes + extraBytes) {
        const bool ok = reader.ReadRow(row.data());
        for (size_t g = 0; g < kGuard; ++g) FUZZ_CHECK(row[rowBytes + g] == 0x5A);
        if (!ok) {
            FUZZ_CHECK(reader.Error().fault != images::Fault::None && !reader.Error().text.empty());
            return;
        }
        if (extraBytes) FUZZ_CHECK(extras.Pop(extra.data(), extraBytes));
        FUZZ_CHECK(extras.Count() == 0);
    }
}

// Opens with 'open' (which owns the stream) a stream over the bytes.
template <typename Open>
void FuzzStreamReader(const uint8_t* data, size_t size, Open open) {
    LimitReaders();
    std::vector<uint8_t> copy(data, data + size);
    std::FILE* file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    if (!file) return;
    images::Problem problem;
    try {
        std::unique_ptr<images::ImageReader> reader = open(file, &problem);
        if (!reader) {
            FUZZ_CHECK(problem.fault != images::Fault::None && !problem.text.empty());
            return;
        }
        // Later pages too, a few of them: each is described and read afresh;
        // inputs of odd length are read by bands where the reader offers them.
        const bool bands = size % 2 == 1;
        ReadWhole(*reader, bands);
        for (int page = 1; page < kFuzzPages && reader->NextPage(); ++page) ReadWhole(*reader, bands);
        if (reader->Error()) FUZZ_CHECK(!reader->Error().text.empty());
    } catch (const std::bad_alloc&) {}
}

// The same with the reader the format table names for 'format' ("gif").
inline void FuzzFormatReader(const uint8_t* data, size_t size, const char* format) {
    const images::Format& row = images::FindFormat(format);
    FuzzStreamReader(data, size, [&row](std::FILE* file, images::Problem* problem) {
        return row.open(std::string(), file, problem);
    });
}

}  // namespace fuzz
