// The driver shared by the metadata targets: read a file's blocks with one
// codec, write a one-pixel image of the same format carrying them, read that
// back, and let the target check that every block the format holds came back
// as it went in. Nothing a file says besides its pixels may make writing fail.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "fuzz/image_reader_fuzz.h"
#include "image_file.h"
#include "metadata.h"

namespace fuzz {

// An in-memory file that codecs open by name, through /proc/self/fd.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("fuzzed", 0)) {
        FUZZ_CHECK(fd_ >= 0);
        for (size_t written = 0; written < size;) {
            ssize_t n = write(fd_, data + written, size - written);
            FUZZ_CHECK(n > 0);
            written += static_cast<size_t>(n);
        }
    }
    ~MemoryFile() { close(fd_); }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// 'open(path, &problem)' and 'create(path, desc, &problem)' give the codec's
// reader and writer; 'check(in, out, desc)' compares the records.
template <typename Open, typename Create, typename Check>
void FuzzMetadataRoundTrip(const uint8_t* data, size_t size, Open open, Create create, Check check) {
    LimitReaders();
    MemoryFile input(data, size);
    try {
        images::Problem problem;
        std::unique_ptr<images::ImageReader> reader = open(input.Path(), &problem);
        if (!reader) return;
        ReadWhole(*reader);
        if (reader->Error() || !reader->Desc().metadata) return;
        const images::Metadata in = *reader->Desc().metadata;

        images::ImageDesc desc = reader->Desc();
        desc.width = desc.height = 1;
        desc.metadata = std::make_shared<const images::Metadata>(in);
        MemoryFile output(nullptr, 0);
        std::unique_ptr<images::ImageWriter> writer = create(output.Path(), desc, &problem);
        FUZZ_CHECK(writer);
        const unsigned char pixel[4] = {0, 255, 0, 255};
        FUZZ_CHECK(writer->WriteRow(pixel));
        FUZZ_CHECK(writer->Finish());
        writer.reset();

        std::unique_ptr<images::ImageReader> back = open(output.Path(), &problem);
        FUZZ_CHECK(back);
        unsigned char row[4];
        FUZZ_CHECK(back->ReadRow(row));
        const images::Metadata out = back->Desc().metadata ? *back->Desc().metadata : images::Metadata{};
        check(in, out, desc);
    } catch (const std::bad_alloc&) {}
}

// What every record must be, whatever the file said.
inline void CheckRecord(const images::Metadata& m) {
    if (m.resolution) {
        const images::Resolution& r = *m.resolution;
        FUZZ_CHECK(r.x >= images::kLeastResolution && r.x <= images::kMostResolution);
        FUZZ_CHECK(r.y >= images::kLeastResolution && r.y <= images::kMostResolution);
    }
}

inline bool SameText(const images::TextEntry& a, const images::TextEntry& b) {
    return a.keyword == b.keyword && a.text == b.text && a.compressed == b.compressed &&
           a.international == b.international && a.language == b.language && a.translatedKeyword == b.translatedKeyword;
}

}  // namespace fuzz
