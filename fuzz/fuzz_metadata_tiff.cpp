// TIFF metadata over any bytes: resolution, ICC profile, XMP, descriptive
// tags and orientation read, written into a new TIFF and read back the same
// (see metadata_fuzz.h); the EXIF and GPS directories copied into a
// well-formed EXIF block.
#include <cmath>

#include "formats.h"
#include "exif_block.h"
#include "fuzz/metadata_fuzz.h"

namespace {

void Check(const images::Metadata& in, const images::Metadata& out, const images::ImageDesc& desc) {
    fuzz::CheckRecord(in);
    FUZZ_CHECK(in.resolution.has_value() == out.resolution.has_value());
    if (in.resolution) {
        FUZZ_CHECK(in.resolution->unit == out.resolution->unit);
        // Stored as rationals: as near as a float allows.
        FUZZ_CHECK(std::fabs(out.resolution->x - in.resolution->x) <= in.resolution->x * 1e-6);
        FUZZ_CHECK(std::fabs(out.resolution->y - in.resolution->y) <= in.resolution->y * 1e-6);
    }
    // A profile for another colour model than the image's is left out.
    FUZZ_CHECK(
        out.icc ==
        (images::IccFitsImage(in.icc, images::ColourSamples(desc.dataType)) ? in.icc : std::vector<unsigned char>{}));
    FUZZ_CHECK(in.xmp == out.xmp);
    FUZZ_CHECK(in.descriptive == out.descriptive);
    // EXIF itself is not written to TIFF; the orientation is, as its tag.
    FUZZ_CHECK(in.orientation == out.orientation);
    if (!in.exif.empty()) {
        images::ExifSummary exif;
        FUZZ_CHECK(in.exif.size() <= images::kMostExifFromTiff + (std::size_t{1} << 21));
        FUZZ_CHECK(images::ReadExifSummary(in.exif.data(), in.exif.size(), &exif));
        FUZZ_CHECK(exif.orientation == in.orientation);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMetadataRoundTrip(
        data, size,
        [](const std::string& path, images::Problem* problem) {
            return images::FindFormat("tiff").open(path, nullptr, problem);
        },
        [](const std::string& path, const images::ImageDesc& desc, images::Problem* problem) {
            std::FILE* file = std::fopen(path.c_str(), "w+b");
            FUZZ_CHECK(file != nullptr);
            return images::FindFormat("tiff").create(file, path, desc, nullptr, problem);
        },
        Check);
    return 0;
}
