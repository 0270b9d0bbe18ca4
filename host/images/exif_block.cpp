// A bounded reader of an EXIF block's first directory.
#include "exif_block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace images {

namespace {

constexpr int kTagOrientation = 274;
constexpr int kTagXResolution = 282;
constexpr int kTagYResolution = 283;
constexpr int kTagResolutionUnit = 296;
constexpr int kTypeAscii = 2;
constexpr int kTypeShort = 3;
constexpr int kTypeLong = 4;
constexpr int kTypeRational = 5;

// Reads numbers of the block's byte order; every read is checked.
struct BlockView {
    // Borrowed from the caller, not copied. Offsets count from the byte-order mark, which
    // FirstDirectory places at bytes[0].
    const unsigned char* bytes;
    std::size_t size;
    bool bigEndian;

    // Subtracting avoids a sum that could wrap. In a block of 100 bytes, 8 bytes at offset 96 fail
    // because 4 remain. U16 and U32 check nothing themselves, so this must come before them.
    bool Has(std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }
    uint32_t U16(std::size_t at) const {
        return bigEndian ? (bytes[at] << 8 | bytes[at + 1]) : (bytes[at] | bytes[at + 1] << 8);
    }
    uint32_t U32(std::size_t at) const {
        // The widening casts keep a high byte of 0x80 or more from shifting into the sign bit of
        // an int.
        return bigEndian ? (uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
                            bytes[at + 3])
                         : (uint32_t{bytes[at + 3]} << 24 | uint32_t{bytes[at + 2]} << 16 |
                            uint32_t{bytes[at + 1]} << 8 | bytes[at]);
    }
};

// The value of a one-count SHORT or LONG entry, stored in the entry itself.
std::optional<uint32_t> Integer(const BlockView& v, std::size_t entry) {
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, and the value or its offset at 8.
    // FirstDirectory has already checked that the table is whole.
    uint32_t type = v.U16(entry + 2), count = v.U32(entry + 4);
    if (count != 1) return std::nullopt;
    // A SHORT fills the first two bytes of the four-byte field. Read as a LONG, the big-endian
    // bytes 00 06 00 00 would give 393216 instead of 6.
    if (type == kTypeShort) return v.U16(entry + 8);
    if (type == kTypeLong) return v.U32(entry + 8);
    return std::nullopt;
}

// The value of a one-count RATIONAL entry, which lies at the offset the entry holds.
std::optional<double> Rational(const BlockView& v, std::size_t entry) {
    if (v.U16(entry + 2) != kTypeRational || v.U32(entry + 4) != 1) return std::nullopt;
    std::size_t at = v.U32(entry + 8);
    // The offset comes from the file, so both halves of the fraction must be shown to lie in the
    // block before they are read.
    if (!v.Has(at, 8)) return std::nullopt;
    uint32_t numerator = v.U32(at), denominator = v.U32(at + 4);
    // A zero denominator counts as no value, which makes ReadExifSummary leave the resolution out.
    if (denominator == 0) return std::nullopt;
    return static_cast<double>(numerator) / denominator;
}

}  // namespace

namespace {

// The block's view and its first directory's offset and entry count; false
// when the header or the directory's table is not there whole.
bool FirstDirectory(const unsigned char* block, std::size_t size, BlockView* v, std::size_t* directory,
                    std::size_t* entries) {
    // JPEG files put this prefix before the TIFF header. It is skipped because offsets in the
    // block count from the header after it.
    if (size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
        block += 6;
        size -= 6;
    }
    if (size < 8) return false;
    *v = BlockView{block, size, false};
    if (std::memcmp(block, "MM", 2) == 0)
        v->bigEndian = true;
    else if (std::memcmp(block, "II", 2) != 0)
        return false;
    // Read in the byte order just chosen, so a wrong order mark fails here too.
    if (v->U16(2) != 42) return false;
    *directory = v->U32(4);
    if (!v->Has(*directory, 2)) return false;
    *entries = v->U16(*directory);
    // Checks the whole table once, so callers may read any entry's 12 bytes. Three entries at
    // directory offset 8 need 36 bytes from offset 10, thus a block of at least 46.
    return v->Has(*directory + 2, *entries * 12);
}

}  // namespace

// Returns the first entry with this tag and type ASCII, cut at its first NUL. An entry of another
// type is passed over; a missing tag or text reaching outside the block gives an empty string.
std::string ReadExifText(const unsigned char* block, std::size_t size, int tag) {
    BlockView v{};
    std::size_t directory = 0, entries = 0;
    if (!FirstDirectory(block, size, &v, &directory, &entries)) return {};
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        if (v.U16(entry) != static_cast<uint32_t>(tag) || v.U16(entry + 2) != kTypeAscii) continue;
        const std::size_t count = v.U32(entry + 4);
        // Up to four bytes, the NUL included, sit in the entry itself; from five on the field
        // holds an offset.
        const std::size_t at = count <= 4 ? entry + 8 : v.U32(entry + 8);
        if (!v.Has(at, count)) return {};
        const char* text = reinterpret_cast<const char*>(v.bytes + at);
        // The search stops at 'count', so text without a NUL is taken whole.
        return std::string(text, std::find(text, text + count, '\0'));
    }
    return {};
}

// True means the directory could be read, not that it held anything: fields without a usable entry
// keep their defaults. When a tag is repeated, the later entry wins.
bool ReadExifSummary(const unsigned char* block, std::size_t size, ExifSummary* out) {
    *out = ExifSummary{};
    BlockView v{};
    std::size_t directory = 0, entries = 0;
    if (!FirstDirectory(block, size, &v, &directory, &entries)) return false;

    std::optional<double> x, y;
    uint32_t unit = 2;  // inches unless the block says otherwise
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = directory + 2 + i * 12;
        switch (v.U16(entry)) {
        case kTagXResolution: x = Rational(v, entry); break;
        case kTagYResolution: y = Rational(v, entry); break;
        // A malformed unit becomes 0 and so drops the resolution below, while an absent one leaves
        // the default of inches.
        case kTagResolutionUnit: unit = Integer(v, entry).value_or(0); break;
        case kTagOrientation: {
            uint32_t o = Integer(v, entry).value_or(0);
            // Values outside 1 to 8 become 0, which stands for no orientation.
            out->orientation = o >= 1 && o <= 8 ? static_cast<int>(o) : 0;
            break;
        }
        default: break;
        }
    }
    // Both axes are needed; one alone gives no resolution.
    if (x && y && unit >= 1 && unit <= 3)
        out->resolution = MakeResolution(*x, *y,
                                         unit == 1   ? ResolutionUnit::None
                                         : unit == 2 ? ResolutionUnit::Inch
                                                     : ResolutionUnit::Centimetre);
    return true;
}

namespace {

// Stores the low 16 bits. Tag 274 is 0x0112, so it becomes 12 01 by default and 01 12 when
// big-endian.
void Put16(unsigned char* at, uint32_t v, bool bigEndian = false) {
    at[bigEndian ? 0 : 1] = static_cast<unsigned char>(v >> 8);
    at[bigEndian ? 1 : 0] = static_cast<unsigned char>(v);
}
void Put32(unsigned char* at, uint32_t v, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A rational near 'v': whole values exactly, others to a thousandth.
void PutRational(unsigned char* at, double v) {
    const bool whole = v == std::floor(v);
    const double scaled = std::round(whole ? v : v * 1000);
    // Limits are applied before the cast, since converting a double outside uint32_t's range is
    // undefined. 72 becomes 72/1, 28.35 becomes 28350/1000, and 0.0002 rounds to 0 and is raised
    // to 1/1000.
    Put32(at, scaled >= 4294967295.0 ? 4294967295u : scaled < 1 ? 1u : static_cast<uint32_t>(scaled));
    Put32(at + 4, whole ? 1 : 1000);
}

constexpr int kTagExifDirectory = 34665;
constexpr int kTagGpsDirectory = 34853;
constexpr int kTagInteroperability = 40965;

// Bytes a value of each TIFF type takes; 0 for types not known.
std::size_t TypeSize(uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8: return 2;  // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12: return 8;  // RATIONAL, SRATIONAL, DOUBLE
    // ReadDirectory leaves out entries of such types, as it cannot tell how many bytes to copy.
    default: return 0;
    }
}

struct Entry {
    uint32_t tag, type, count;
    // Kept unswapped, so a directory must be written in the same byte order it was read in.
    std::vector<unsigned char> value;  // as stored, in the file's byte order
};

uint32_t Get16(const unsigned char* b, bool bigEndian) { return bigEndian ? (b[0] << 8 | b[1]) : (b[0] | b[1] << 8); }
uint32_t Get32(const unsigned char* b, bool bigEndian) {
    return bigEndian ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                     : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
}

// Reads 'size' bytes at 'offset' into 'out' a piece at a time, so that a
// count that claims more than the file holds costs only what is there.
bool ReadPieces(const ReadAt& read, uint64_t offset, std::size_t size, std::vector<unsigned char>* out) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    out->clear();
    while (out->size() < size) {
        // A size of 100000 is read as 65536 bytes and then 34464. The buffer grows only after the
        // piece before it was read.
        const std::size_t at = out->size(), piece = std::min(kPiece, size - at);
        out->resize(at + piece);
        if (!read(offset + at, out->data() + at, piece)) return false;
    }
    return true;
}

// Reads the directory at 'offset' and every value it points to; false when
// any of it is missing or the values add up to more than 'budget' bytes.
bool ReadDirectory(const ReadAt& read, bool bigEndian, uint64_t offset, std::size_t* budget, std::vector<Entry>* out) {
    unsigned char head[2];
    if (!read(offset, head, 2)) return false;
    const uint32_t count = Get16(head, bigEndian);
    std::vector<unsigned char> table;
    // The count has 16 bits, so the table is at most 65535 * 12 = 786420 bytes; it is not charged
    // to the budget.
    if (!ReadPieces(read, offset + 2, static_cast<std::size_t>(count) * 12, &table)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = &table[i * 12];
        Entry entry{Get16(e, bigEndian), Get16(e + 2, bigEndian), Get32(e + 4, bigEndian), {}};
        const std::size_t unit = TypeSize(entry.type);
        // The interoperability entry holds an offset to a further directory that is not copied, so
        // in the new block it would point at unrelated bytes.
        if (unit == 0 || entry.tag == kTagInteroperability) continue;
        // Dividing avoids an overflowing product. With 100 bytes left and 8-byte values, 100 / 8
        // allows 12, so a count of 13 is refused.
        if (entry.count > *budget / unit) return false;
        const std::size_t size = unit * entry.count;
        *budget -= size;
        // Two SHORTs take 4 bytes and lie in the entry; three take 6 and lie at the offset stored
        // there.
        if (size <= 4) {
            entry.value.assign(e + 8, e + 8 + size);
        } else {
            if (!ReadPieces(read, Get32(e + 8, bigEndian), size, &entry.value)) return false;
        }
        out->push_back(std::move(entry));
    }
    return true;
}

// Writes a directory at 'at' with its values after it, each at an even
// offset; returns the offset after it.
std::size_t WriteDirectory(std::vector<unsigned char>* block, std::size_t at, const std::vector<Entry>& entries,
                           bool bigEndian) {
    // Two bytes of count, 12 for each entry and 4 for the next directory's offset. Two entries
    // make 30 bytes.
    const std::size_t table = 2 + entries.size() * 12 + 4;
    std::size_t data = at + table;
    // The full size is summed first so that the block grows once and 'b' below stays valid. Odd
    // values are padded: 5 bytes take 6. This keeps offsets even as long as 'at' is even.
    for (const Entry& e : entries)
        if (e.value.size() > 4) data += (e.value.size() + 1) & ~std::size_t{1};
    // New bytes are zero, which supplies the padding, the unused part of short values and a
    // next-directory offset of 0, meaning none follows. 'at' must be the block's end, as nothing
    // after it is preserved.
    block->resize(data);
    unsigned char* b = block->data();
    Put16(b + at, static_cast<uint32_t>(entries.size()), bigEndian);
    std::size_t next = at + table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        unsigned char* slot = b + at + 2 + i * 12;
        Put16(slot, e.tag, bigEndian);
        Put16(slot + 2, e.type, bigEndian);
        Put32(slot + 4, e.count, bigEndian);
        if (e.value.size() <= 4) {
            if (!e.value.empty()) std::memcpy(slot + 8, e.value.data(), e.value.size());
        } else {
            // Offsets count from the start of the block, where the TIFF header lies, not from this
            // directory.
            Put32(slot + 8, static_cast<uint32_t>(next), bigEndian);
            std::memcpy(b + next, e.value.data(), e.value.size());
            next += (e.value.size() + 1) & ~std::size_t{1};
        }
    }
    return data;
}

// A pointer to a directory; its offset is filled in once known.
Entry Pointer(uint32_t tag) { return Entry{tag, kTypeLong, 1, std::vector<unsigned char>(4)}; }

}  // namespace

// Builds a little-endian block and returns the bytes used, or 0 when there is neither a resolution
// nor an orientation from 1 to 8. Orientation alone takes 26 bytes, a resolution alone 66, both
// 78.
std::size_t MakeSmallExif(const Resolution* resolution, int orientation, unsigned char (&out)[kSmallExifSize]) {
    std::memset(out, 0, sizeof out);
    const bool oriented = orientation >= 1 && orientation <= 8;
    const uint32_t count = (oriented ? 1 : 0) + (resolution != nullptr ? 3 : 0);
    if (count == 0) return 0;
    std::memcpy(out, "II*\0", 4);
    Put32(out + 4, 8);
    Put16(out + 8, count);
    // The offset just after the table, where the two rationals go: with four entries 8 + 2 + 48 +
    // 4 = 62.
    const uint32_t values = 8 + 2 + count * 12 + 4;
    unsigned char* e = out + 10;
    // Adds a one-count entry and moves on. A SHORT fills half its value field; the memset left the
    // rest zero.
    auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
        Put16(e, tag);
        Put16(e + 2, type);
        Put32(e + 4, 1);
        if (type == kTypeShort)
            Put16(e + 8, value);
        else
            Put32(e + 8, value);
        e += 12;
    };
    // TIFF wants entries in ascending tag order, so the calls must keep the order 274, 282, 283,
    // 296.
    if (oriented) entry(kTagOrientation, kTypeShort, static_cast<uint32_t>(orientation));
    if (resolution != nullptr) {
        // The same codes that ReadExifSummary reads back: 1 for no unit, 2 for inches, 3 for
        // centimetres.
        const uint32_t unit = resolution->unit == ResolutionUnit::Inch         ? 2
                              : resolution->unit == ResolutionUnit::Centimetre ? 3
                                                                               : 1;
        entry(kTagXResolution, kTypeRational, values);
        entry(kTagYResolution, kTypeRational, values + 8);
        entry(kTagResolutionUnit, kTypeShort, unit);
        PutRational(out + values, resolution->x);
        PutRational(out + values + 8, resolution->y);
        return values + 16;
    }
    return values;
}

// Copies a TIFF's EXIF and GPS directories into a block of their own, behind a new first directory
// that points to them. An offset of 0 means that directory is absent; if either cannot be read
// whole, the result is empty.
std::vector<unsigned char> ExifFromTiffDirectories(const ReadAt& read, bool bigEndian, uint64_t exifOffset,
                                                   uint64_t gpsOffset, int orientation) {
    // One allowance for both directories: what the EXIF values use is no longer there for the GPS
    // ones.
    std::size_t budget = kMostExifFromTiff;
    std::vector<Entry> exif, gps;
    if (exifOffset != 0 && !ReadDirectory(read, bigEndian, exifOffset, &budget, &exif)) return {};
    if (gpsOffset != 0 && !ReadDirectory(read, bigEndian, gpsOffset, &budget, &gps)) return {};
    const bool oriented = orientation >= 1 && orientation <= 8;
    if (exif.empty() && gps.empty() && !oriented) return {};

    std::vector<Entry> first;
    if (oriented) {
        Entry e{kTagOrientation, kTypeShort, 1, std::vector<unsigned char>(2)};
        Put16(e.value.data(), static_cast<uint32_t>(orientation), bigEndian);
        first.push_back(std::move(e));
    }
    // Pointers follow the orientation so that the tags ascend: 274, 34665, 34853. ReadDirectory's
    // empty result gets no pointer.
    if (!exif.empty()) first.push_back(Pointer(kTagExifDirectory));
    if (!gps.empty()) first.push_back(Pointer(kTagGpsDirectory));

    std::vector<unsigned char> block(8);
    std::memcpy(block.data(), bigEndian ? "MM\0*" : "II*\0", 4);
    Put32(block.data() + 4, 8, bigEndian);
    // Every value here fits in its entry, so the end is just the table's: three entries take 42
    // bytes and end at 50, where the first copy begins.
    std::size_t end = WriteDirectory(&block, 8, first, bigEndian);
    // The pointers in the first directory name where the copies begin.
    std::size_t slot = 8 + 2 + (oriented ? 12 : 0);
    if (!exif.empty()) {
        // The pointer's value field is 8 bytes into its entry. It is filled before the copy is
        // written at 'end'. block.data() is fetched anew each time because WriteDirectory resizes
        // the block.
        Put32(block.data() + slot + 8, static_cast<uint32_t>(end), bigEndian);
        end = WriteDirectory(&block, end, exif, bigEndian);
        slot += 12;
    }
    if (!gps.empty()) {
        Put32(block.data() + slot + 8, static_cast<uint32_t>(end), bigEndian);
        end = WriteDirectory(&block, end, gps, bigEndian);
    }
    return block;
}

// Pairs each non-empty field that EXIF can hold with its tag, in the table's order, ready for
// AddExifText.
std::vector<std::pair<int, std::string>> DescriptiveExifText(const Metadata& metadata) {
    std::vector<std::pair<int, std::string>> text;
    for (const DescriptiveField& f : kDescriptiveFields)
        if (ExifHoldsDescriptive(f.field) && !metadata.Get(f.field).empty())
            text.emplace_back(f.tiffTag, metadata.Get(f.field));
    return text;
}

// Appends a second, larger directory and turns the header to it; the old one stays behind as
// unused bytes. Tags already present keep their value. A block that cannot be parsed or is 2 GiB
// or more comes back unchanged.
std::vector<unsigned char> AddExifText(std::vector<unsigned char> block,
                                       const std::vector<std::pair<int, std::string>>& text) {
    const bool fresh = block.empty();
    // A little-endian header whose directory at offset 8 has no entries and no successor, 14 bytes
    // in all, so that one path serves both cases.
    if (fresh) block = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BlockView v{};
    std::size_t directory = 0, count = 0;
    // FirstDirectory does not check the four bytes after the table, which hold the next
    // directory's offset and are read below.
    if (!FirstDirectory(block.data(), block.size(), &v, &directory, &count) || !v.Has(directory + 2 + count * 12, 4) ||
        block.size() >= (std::size_t{1} << 31))
        return block;
    // The directory's entries as stored, and one for each new text.
    std::vector<std::pair<uint32_t, std::vector<unsigned char>>> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = block.data() + directory + 2 + i * 12;
        entries.emplace_back(v.U16(directory + 2 + i * 12), std::vector<unsigned char>(e, e + 12));
    }
    std::vector<const std::string*> added;
    for (const auto& [tag, value] : text) {
        // Entries added in this loop are searched too, so the first of two texts with one tag is
        // kept.
        const bool held = std::any_of(entries.begin(), entries.end(),
                                      [tag = tag](const auto& e) { return e.first == static_cast<uint32_t>(tag); });
        if (held || value.empty() || value.size() > 0xffff) continue;
        std::vector<unsigned char> e(12, 0);
        Put16(e.data(), static_cast<uint32_t>(tag), v.bigEndian);
        Put16(e.data() + 2, kTypeAscii, v.bigEndian);
        // The count includes the NUL: "abc" counts 4 and fits in the entry, "abcd" counts 5 and
        // needs an offset.
        Put32(e.data() + 4, static_cast<uint32_t>(value.size() + 1), v.bigEndian);
        entries.emplace_back(static_cast<uint32_t>(tag), std::move(e));
        // Grows in step with 'entries', so added[k] belongs to entries[count + k]. The pointers
        // refer to the caller's 'text'.
        added.push_back(&value);
    }
    // With nothing to add, an empty input stays empty rather than becoming a block without
    // entries.
    if (added.empty()) return fresh ? std::vector<unsigned char>{} : block;
    // Must be read before the block grows, since 'v' points into its present buffer.
    const uint32_t next = v.U32(directory + 2 + count * 12);
    // The new directory goes after everything the block holds, so every
    // offset the old entries keep still points where it did.
    if (block.size() % 2 != 0) block.push_back(0);
    const std::size_t at = block.size();
    std::size_t values = at + 2 + entries.size() * 12 + 4;
    // Reserves the table, so the texts appended next land behind it; the table is filled once
    // their offsets are known.
    block.resize(values);
    for (std::size_t i = count; i < entries.size(); ++i) {
        const std::string& value = *added[i - count];
        unsigned char* slot = entries[i].second.data() + 8;
        if (value.size() + 1 <= 4) {
            std::memcpy(slot, value.data(), value.size());
        } else {
            // The block's present size is where the text will start. It is even, because the table
            // begins and ends evenly and each text is padded below.
            Put32(slot, static_cast<uint32_t>(block.size()), v.bigEndian);
            block.insert(block.end(), value.begin(), value.end());
            block.push_back(0);
            if (block.size() % 2 != 0) block.push_back(0);
        }
    }
    // Sorting has to wait until the offsets are in, as the loop above pairs entries with texts by
    // position. Being stable, it leaves repeated tags in their old order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Put16(block.data() + at, static_cast<uint32_t>(entries.size()), v.bigEndian);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(block.data() + at + 2 + i * 12, entries[i].second.data(), 12);
    // Keeps the chain to the following directory, such as a thumbnail's, which the new directory
    // would otherwise cut off.
    Put32(block.data() + at + 2 + entries.size() * 12, next, v.bigEndian);
    // From here on readers that follow the header find the new directory.
    Put32(block.data() + 4, static_cast<uint32_t>(at), v.bigEndian);
    return block;
}

// Names the change by EXIF orientation number; 0, which ReadExifSummary gives for an unusable
// value, reads as unknown.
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
