// A bounded reader of an EXIF block's first directory.
#include "exif_block.h"

#include <cstdint>
#include <cstring>

namespace images {

namespace {

constexpr int kTagOrientation = 274;
constexpr int kTagXResolution = 282;
constexpr int kTagYResolution = 283;
constexpr int kTagResolutionUnit = 296;
constexpr int kTypeShort = 3;
constexpr int kTypeLong = 4;
constexpr int kTypeRational = 5;

// Reads numbers of the block's byte order; every read is checked.
struct BlockView {
    const unsigned char* bytes;
    std::size_t size;
    bool bigEndian;

    bool Has(std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }
    uint32_t U16(std::size_t at) const {
        return bigEndian ? (bytes[at] << 8 | bytes[at + 1]) : (bytes[at] | bytes[at + 1] << 8);
    }
    uint32_t U32(std::size_t at) const {
        return bigEndian ? (uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3])
                         : (uint32_t{bytes[at + 3]} << 24 | uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at]);
    }
};

// The value of a one-count SHORT or LONG entry, stored in the entry itself.
std::optional<uint32_t> Integer(const BlockView& v, std::size_t entry) {
    uint32_t type = v.U16(entry + 2), count = v.U32(entry + 4);
    if (count != 1) return std::nullopt;
    if (type == kTypeShort) return v.U16(entry + 8);
    if (type == kTypeLong) return v.U32(entry + 8);
    return std::nullopt;
}

// The value of a one-count RATIONAL entry, which lies at the offset the entry holds.
std::optional<double> Rational(const BlockView& v, std::size_t entry) {
    if (v.U16(entry + 2) != kTypeRational || v.U32(entry + 4) != 1) return std::nullopt;
    std::size_t at = v.U32(entry + 8);
    if (!v.Has(at, 8)) return std::nullopt;
    uint32_t numerator = v.U32(at), denominator = v.U32(at + 4);
    if (denominator == 0) return std::nullopt;
    return static_cast<double>(numerator) / denominator;
}

}  // namespace

bool ReadExifSummary(const unsigned char* block, std::size_t size, ExifSummary* out) {
    *out = ExifSummary{};
    if (size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
        block += 6;
        size -= 6;
    }
    if (size < 8) return false;
    BlockView v{block, size, false};
    if (std::memcmp(block, "MM", 2) == 0) v.bigEndian = true;
    else if (std::memcmp(block, "II", 2) != 0) return false;
    if (v.U16(2) != 42) return false;
    std::size_t directory = v.U32(4);
    if (!v.Has(directory, 2)) return false;
    std::size_t entries = v.U16(directory);
    if (!v.Has(directory + 2, entries * 12)) return false;

    std::optional<double> x, y;
    uint32_t unit = 2;  // inches unless the block says otherwise
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = directory + 2 + i * 12;
        switch (v.U16(entry)) {
        case kTagXResolution: x = Rational(v, entry); break;
        case kTagYResolution: y = Rational(v, entry); break;
        case kTagResolutionUnit: unit = Integer(v, entry).value_or(0); break;
        case kTagOrientation: {
            uint32_t o = Integer(v, entry).value_or(0);
            out->orientation = o >= 1 && o <= 8 ? static_cast<int>(o) : 0;
            break;
        }
        default: break;
        }
    }
    if (x && y && *x > 0 && *y > 0 && unit >= 1 && unit <= 3) {
        Resolution r;
        r.x = *x;
        r.y = *y;
        r.unit = unit == 1 ? ResolutionUnit::None : unit == 2 ? ResolutionUnit::Inch : ResolutionUnit::Centimetre;
        out->resolution = r;
    }
    return true;
}

const char* OrientationText(int orientation) {
    switch (orientation) {
    case 1: return "upright";
    case 2: return "mirrored left to right";
    case 3: return "upside down";
    case 4: return "mirrored top to bottom";
    case 5: return "mirrored along the main diagonal";
    case 6: return "to be turned 90 degrees clockwise";
    case 7: return "mirrored along the other diagonal";
    case 8: return "to be turned 90 degrees anticlockwise";
    default: return "unknown";
    }
}

}  // namespace images
