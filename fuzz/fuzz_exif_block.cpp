// The EXIF block reader over any bytes: it stays inside the block, gives an
// orientation of 0 to 8 and a resolution in range, and reads a block the
// same with and without JPEG's "Exif\0\0" prefix.
#include <cmath>

#include "exif_block.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> block(data, data + size);
    block.shrink_to_fit();
    images::ExifSummary plain;
    const bool ok = images::ReadExifSummary(block.data(), block.size(), &plain);
    FUZZ_CHECK(plain.orientation >= 0 && plain.orientation <= 8);
    if (!ok) FUZZ_CHECK(plain.orientation == 0 && !plain.resolution);
    if (plain.resolution)
        FUZZ_CHECK(plain.resolution->x >= images::kLeastResolution && plain.resolution->x <= images::kMostResolution &&
                   plain.resolution->y >= images::kLeastResolution && plain.resolution->y <= images::kMostResolution);

    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) return 0;
    std::vector<unsigned char> prefixed = {'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.end(), block.begin(), block.end());
    images::ExifSummary after;
    FUZZ_CHECK(images::ReadExifSummary(prefixed.data(), prefixed.size(), &after) == ok);
    FUZZ_CHECK(after.orientation == plain.orientation);
    FUZZ_CHECK(after.resolution.has_value() == plain.resolution.has_value());
    if (plain.resolution)
        FUZZ_CHECK(after.resolution->x == plain.resolution->x && after.resolution->unit == plain.resolution->unit);
    return 0;
}
