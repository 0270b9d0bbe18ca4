// The host's PNG reader over any bytes (see image_reader_fuzz.h). An
// interlaced image is read in windows of a few even rows, so that decoding
// the file again for each window is fuzzed as well as the first decoding.
#include "fuzz/image_reader_fuzz.h"
#include "png_reader.h"

namespace {

std::unique_ptr<images::ImageReader> OpenPngInSmallWindows(std::FILE* file, images::Problem* problem) {
    return images::OpenPngWindowed(file, problem, 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzStreamReader(data, size, OpenPngInSmallWindows);
    return 0;
}
