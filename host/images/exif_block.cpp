// A bounded reader of an EXIF block's first directory.
#include "exif_block.h"

#include <cmath>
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
    if (x && y && unit >= 1 && unit <= 3)
        out->resolution = MakeResolution(*x, *y, unit == 1   ? ResolutionUnit::None
                                                 : unit == 2 ? ResolutionUnit::Inch
                                                             : ResolutionUnit::Centimetre);
    return true;
}

namespace {

void Put16(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A rational near 'v': whole values exactly, others to a thousandth.
void PutRational(unsigned char* at, double v) {
    const bool whole = v == std::floor(v);
    const double scaled = std::round(whole ? v : v * 1000);
    Put32(at, scaled >= 4294967295.0 ? 4294967295u : scaled < 1 ? 1u : static_cast<uint32_t>(scaled));
    Put32(at + 4, whole ? 1 : 1000);
}

}  // namespace

std::size_t MakeResolutionExif(const Resolution& resolution, unsigned char (&out)[kResolutionExifSize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, "II*\0", 4);
    Put32(out + 4, 8);
    Put16(out + 8, 3);
    const uint32_t values = 8 + 2 + 3 * 12 + 4;
    const uint32_t unit = resolution.unit == ResolutionUnit::Inch ? 2 : resolution.unit == ResolutionUnit::Centimetre ? 3 : 1;
    const struct {
        uint32_t tag, type, value;
    } entries[3] = {{kTagXResolution, kTypeRational, values}, {kTagYResolution, kTypeRational, values + 8},
                    {kTagResolutionUnit, kTypeShort, unit}};
    for (int i = 0; i < 3; ++i) {
        unsigned char* e = out + 10 + 12 * i;
        Put16(e, entries[i].tag);
        Put16(e + 2, entries[i].type);
        Put32(e + 4, 1);
        if (entries[i].type == kTypeShort) Put16(e + 8, entries[i].value);
        else Put32(e + 8, entries[i].value);
    }
    PutRational(out + values, resolution.x);
    PutRational(out + values + 8, resolution.y);
    return sizeof out;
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
