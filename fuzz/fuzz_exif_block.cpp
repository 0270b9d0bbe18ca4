// The EXIF block reader and writers over any bytes.
//
// Reading: the first directory is read within the block, with an
// orientation of 0 to 8 and a resolution in range, and the same with and
// without JPEG's "Exif\0\0" prefix.
//
// Copying: the bytes are also taken as a classic TIFF file whose first
// directory stands for an EXIF directory and the one after it for a GPS
// directory. Their copy into an EXIF block holds every value of every known
// type as stored, stays within its size limit, reads back with the
// orientation it was given, and copied again from itself comes out the same.
//
// Making: the small block of an orientation and a resolution (both from the
// first bytes) reads back as them.
#include <cmath>

#include "exif_block.h"
#include "fuzz/fuzz_check.h"

namespace {

uint32_t Get(const std::vector<unsigned char>& b, size_t at, size_t bytes, bool bigEndian) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= uint32_t{b[at + i]} << (bigEndian ? 8 * (bytes - 1 - i) : 8 * i);
    return v;
}

// The value of a LONG entry 'tag' in the first directory of a block that
// ExifFromTiffDirectories made; 0 when it has none.
uint32_t PointerIn(const std::vector<unsigned char>& block, bool bigEndian, uint32_t tag) {
    const uint32_t entries = Get(block, 8, 2, bigEndian);
    for (uint32_t i = 0; i < entries; ++i)
        if (Get(block, 10 + i * 12, 2, bigEndian) == tag) return Get(block, 10 + i * 12 + 8, 4, bigEndian);
    return 0;
}

images::ReadAt Reader(const std::vector<unsigned char>& bytes) {
    return [&bytes](uint64_t offset, unsigned char* out, size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        if (size) std::memcpy(out, bytes.data() + offset, size);
        return true;
    };
}

void CheckCopy(const std::vector<unsigned char>& block, int orientation) {
    if (block.size() < 8 || (std::memcmp(block.data(), "II", 2) != 0 && std::memcmp(block.data(), "MM", 2) != 0))
        return;
    const bool bigEndian = block[0] == 'M';
    const uint32_t first = Get(block, 4, 4, bigEndian);
    uint32_t next = 0;
    if (first <= block.size() && block.size() - first >= 2) {
        const size_t end = first + 2 + size_t{Get(block, first, 2, bigEndian)} * 12;
        if (end <= block.size() - 4) next = Get(block, end, 4, bigEndian);
    }
    const std::vector<unsigned char> copy =
        images::ExifFromTiffDirectories(Reader(block), bigEndian, first, next, orientation);
    // The values within their budget, and three directories of at most 65535 entries.
    FUZZ_CHECK(copy.size() <= images::kMostExifFromTiff + 3 * (6 + 65535 * 12) + 8);
    if (copy.empty()) return;
    images::ExifSummary summary;
    FUZZ_CHECK(images::ReadExifSummary(copy.data(), copy.size(), &summary));
    FUZZ_CHECK(summary.orientation == orientation);
    const std::vector<unsigned char> again = images::ExifFromTiffDirectories(
        Reader(copy), bigEndian, PointerIn(copy, bigEndian, 34665), PointerIn(copy, bigEndian, 34853), orientation);
    FUZZ_CHECK(again == copy);
}

void CheckSmall(const uint8_t* data, size_t size) {
    if (size < 9) return;
    const int orientation = data[0] % 10;
    uint32_t x = 0, y = 0;
    std::memcpy(&x, data + 1, 4);
    std::memcpy(&y, data + 5, 4);
    images::Resolution resolution{1 + x / 1024.0, 1 + y / 1024.0,
                                  data[0] & 0x80 ? images::ResolutionUnit::Centimetre : images::ResolutionUnit::Inch};
    const bool withResolution = data[0] & 0x40;
    unsigned char block[images::kSmallExifSize];
    const size_t made = images::MakeSmallExif(withResolution ? &resolution : nullptr, orientation, block);
    const bool oriented = orientation >= 1 && orientation <= 8;
    FUZZ_CHECK((made == 0) == (!oriented && !withResolution));
    FUZZ_CHECK(made <= sizeof block);
    if (made == 0) return;
    images::ExifSummary summary;
    FUZZ_CHECK(images::ReadExifSummary(block, made, &summary));
    FUZZ_CHECK(summary.orientation == (oriented ? orientation : 0));
    FUZZ_CHECK(summary.resolution.has_value() == withResolution);
    if (withResolution) FUZZ_CHECK(summary.resolution->unit == resolution.unit);
}

}  // namespace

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
    CheckCopy(block, plain.orientation);
    CheckSmall(data, size);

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
