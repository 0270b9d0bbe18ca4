// TIFF metadata over any bytes: resolution, ICC profile, XMP and descriptive
// tags read, written into a new TIFF and read back the same (see
// metadata_fuzz.h).
#include <cmath>

#include "codecs.h"
#include "fuzz/metadata_fuzz.h"

namespace {

void Check(const images::Metadata& in, const images::Metadata& out, const images::ImageDesc&) {
    fuzz::CheckRecord(in);
    FUZZ_CHECK(in.resolution.has_value() == out.resolution.has_value());
    if (in.resolution) {
        FUZZ_CHECK(in.resolution->unit == out.resolution->unit);
        // Stored as rationals: as near as a float allows.
        FUZZ_CHECK(std::fabs(out.resolution->x - in.resolution->x) <= in.resolution->x * 1e-6);
        FUZZ_CHECK(std::fabs(out.resolution->y - in.resolution->y) <= in.resolution->y * 1e-6);
    }
    FUZZ_CHECK(in.icc == out.icc);
    FUZZ_CHECK(in.xmp == out.xmp);
    FUZZ_CHECK(in.descriptive == out.descriptive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMetadataRoundTrip(
        data, size, [](const std::string& path, images::Problem* problem) { return images::OpenTiff(path, problem); },
        [](const std::string& path, const images::ImageDesc& desc, images::Problem* problem) {
            return images::CreateTiff(path, desc, nullptr, problem);
        },
        Check);
    return 0;
}
