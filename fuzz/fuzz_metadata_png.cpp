// PNG metadata over any bytes: pHYs, iCCP, eXIf, text chunks and XMP read,
// written into a new PNG and read back the same (see metadata_fuzz.h).
#include "formats.h"
#include "fuzz/metadata_fuzz.h"

namespace {

std::unique_ptr<images::ImageReader> Open(const std::string& path, images::Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    return images::FindFormat("png").open(path, file, problem);
}

std::unique_ptr<images::ImageWriter> Create(const std::string& path, const images::ImageDesc& desc,
                                            images::Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    return images::FindFormat("png").create(file, path, desc, nullptr, problem);
}

void Check(const images::Metadata& in, const images::Metadata& out, const images::ImageDesc&) {
    fuzz::CheckRecord(in);
    FUZZ_CHECK(in.resolution.has_value() == out.resolution.has_value());
    if (in.resolution) {
        FUZZ_CHECK(in.resolution->unit == out.resolution->unit);
        FUZZ_CHECK(in.resolution->x == out.resolution->x && in.resolution->y == out.resolution->y);
    }
    // libpng may refuse, on reading, a damaged profile it read and wrote.
    FUZZ_CHECK(in.icc == out.icc || out.icc.empty());
    FUZZ_CHECK(in.exif == out.exif);
    FUZZ_CHECK(in.xmp == out.xmp);
    FUZZ_CHECK(in.text.size() == out.text.size());
    for (size_t i = 0; i < in.text.size(); ++i) FUZZ_CHECK(fuzz::SameText(in.text[i], out.text[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMetadataRoundTrip(data, size, Open, Create, Check);
    return 0;
}
