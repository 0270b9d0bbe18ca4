// The host's TIFF reader over any bytes (see image_reader_fuzz.h), page by
// page. TIFF is read by name from a seekable file: the bytes go to an
// in-memory file that is opened through /proc/self/fd.
#include <sys/mman.h>
#include <unistd.h>

#include "formats.h"
#include "fuzz/image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LimitReaders();
    int fd = memfd_create("fuzzed.tif", 0);
    FUZZ_CHECK(fd >= 0);
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        FUZZ_CHECK(n > 0);
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        images::Problem problem;
        std::unique_ptr<images::ImageReader> reader = images::FindFormat("tiff").open(path, nullptr, &problem);
        if (reader) {
            // Later pages too, a few of them: each is described and read afresh.
            // Inputs of odd length are read by bands, as the host reads them.
            const bool bands = size % 2 == 1;
            fuzz::ReadWhole(*reader, bands);
            for (int page = 1; page < fuzz::kFuzzPages && reader->NextPage(); ++page) fuzz::ReadWhole(*reader, bands);
            if (reader->Error()) FUZZ_CHECK(!reader->Error().text.empty());
        } else {
            FUZZ_CHECK(problem.fault != images::Fault::None && !problem.text.empty());
        }
    } catch (const std::bad_alloc&) {}
    close(fd);
    return 0;
}
