// JPEG metadata segments read from the library's saved markers and written
// with jpeg_write_m_header, byte by byte, so that writing allocates nothing.
#include "jpeg_metadata.h"

#include <cstring>

#include "exif_block.h"

namespace images {

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
// The length field has 16 bits and includes its own two bytes, so 65535 - 2 = 65533 bytes remain
// for prefix and payload together.
constexpr unsigned kMostSegmentData = 65533;  // a segment's length field counts itself

constexpr char kExifPrefix[] = "Exif\0";                       // 6 bytes with the final NUL
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";  // 29 bytes with the NUL
constexpr char kIccPrefix[] = "ICC_PROFILE";                   // 12 bytes with the NUL
constexpr std::size_t kExifPrefixSize = sizeof kExifPrefix;
constexpr std::size_t kXmpPrefixSize = sizeof kXmpPrefix;
constexpr std::size_t kIccHeaderSize = sizeof kIccPrefix + 2;  // then sequence number, count
// 65533 - 14 = 65519 bytes of profile fit in one chunk.
constexpr unsigned kIccChunkData = kMostSegmentData - kIccHeaderSize;

// Comments (COM) travel as text entries under this keyword, as PNG names them.
constexpr char kCommentKeyword[] = "Comment";

// The length is compared first, so that memcmp never reads past the end of a short segment.
bool Starts(const jpeg_saved_marker_ptr m, const char* prefix, std::size_t size) {
    return m->data_length >= size && std::memcmp(m->data, prefix, size) == 0;
}

// The profile in the APP2 chunks: each numbered 1..count, all with the same
// count, each number once. Empty when the chunks do not make one profile.
std::vector<unsigned char> JoinIcc(j_decompress_ptr info) {
    int count = 0;
    // Indexed by sequence number. That number is a single byte, 255 at most, so 256 slots hold it
    // without a further bounds check; slot 0 stays unused.
    jpeg_saved_marker_ptr chunks[256] = {};
    for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
        // Other APP2 segments are passed over, as is a chunk too short to hold the two numbering
        // bytes read next.
        if (m->marker != kApp2 || !Starts(m, kIccPrefix, sizeof kIccPrefix) || m->data_length < kIccHeaderSize)
            continue;
        int sequence = m->data[sizeof kIccPrefix], total = m->data[sizeof kIccPrefix + 1];
        // One inconsistent chunk discards the whole profile, since a partly joined one would be
        // useless. The first chunk accepted sets the count that later ones must match.
        if (total == 0 || sequence == 0 || sequence > total || (count != 0 && total != count)) return {};
        if (chunks[sequence] != nullptr) return {};
        count = total;
        chunks[sequence] = m;
    }
    std::vector<unsigned char> profile;
    // Joins by sequence number, whatever order the chunks had in the file. A gap gives an empty
    // result, and with no chunks at all the loop does not run.
    for (int s = 1; s <= count; ++s) {
        if (chunks[s] == nullptr) return {};
        profile.insert(profile.end(), chunks[s]->data + kIccHeaderSize, chunks[s]->data + chunks[s]->data_length);
    }
    return profile;
}

// Writes one segment. The header announces the length, so exactly that many bytes must follow, and
// the caller keeps prefixSize + size within kMostSegmentData. The library takes such segments only
// between jpeg_start_compress and the first row, which is where EncodeHeader calls
// WriteJpegMetadata.
void WriteSegment(j_compress_ptr info, int marker, const char* prefix, std::size_t prefixSize,
                  const unsigned char* data, std::size_t size) {
    jpeg_write_m_header(info, marker, static_cast<unsigned>(prefixSize + size));
    for (std::size_t i = 0; i < prefixSize; ++i) jpeg_write_m_byte(info, static_cast<unsigned char>(prefix[i]));
    for (std::size_t i = 0; i < size; ++i) jpeg_write_m_byte(info, data[i]);
}

void WriteIcc(j_compress_ptr info, const std::vector<unsigned char>& icc) {
    // Rounds up: 65519 bytes make one chunk, 65520 make two, the second with a single byte.
    // Sequence and count are one byte each, so a profile needing more than 255 chunks is left out
    // whole.
    const std::size_t chunks = (icc.size() + kIccChunkData - 1) / kIccChunkData;
    if (chunks == 0 || chunks > 255) return;
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t from = c * kIccChunkData;
        const std::size_t size = icc.size() - from < kIccChunkData ? icc.size() - from : kIccChunkData;
        jpeg_write_m_header(info, kApp2, static_cast<unsigned>(kIccHeaderSize + size));
        for (std::size_t i = 0; i < sizeof kIccPrefix; ++i)
            jpeg_write_m_byte(info, static_cast<unsigned char>(kIccPrefix[i]));
        jpeg_write_m_byte(info, static_cast<int>(c + 1));
        jpeg_write_m_byte(info, static_cast<int>(chunks));
        for (std::size_t i = 0; i < size; ++i) jpeg_write_m_byte(info, icc[from + i]);
    }
}

}  // namespace

// Must run before jpeg_read_header, because the library drops these segments unless told
// beforehand to save them. The limit of 0xFFFF exceeds the longest possible payload, so none is
// cut short.
void KeepJpegMetadataSegments(j_decompress_ptr info) {
    jpeg_save_markers(info, kApp1, 0xFFFF);
    jpeg_save_markers(info, kApp2, 0xFFFF);
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
}

// Copies everything out of the library's marker list, which is released when decompression
// finishes, so this has to come before JpegReadEnd.
std::shared_ptr<const Metadata> ReadJpegMetadata(j_decompress_ptr info) {
    auto metadata = std::make_shared<Metadata>();
    for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
        // The first EXIF segment with a payload wins and later ones are ignored; XMP follows the
        // same rule.
        if (m->marker == kApp1 && metadata->exif.empty() && Starts(m, kExifPrefix, kExifPrefixSize)) {
            metadata->exif.assign(m->data + kExifPrefixSize, m->data + m->data_length);
        } else if (m->marker == kApp1 && metadata->xmp.empty() && Starts(m, kXmpPrefix, kXmpPrefixSize)) {
            metadata->xmp.assign(reinterpret_cast<const char*>(m->data) + kXmpPrefixSize,
                                 m->data_length - kXmpPrefixSize);
        } else if (m->marker == JPEG_COM) {
            TextEntry comment;
            comment.keyword = kCommentKeyword;
            comment.text.assign(reinterpret_cast<const char*>(m->data), m->data_length);
            metadata->text.push_back(std::move(comment));
        }
    }
    metadata->icc = JoinIcc(info);

    // Resolution is chosen in order: a JFIF density with a real unit, then EXIF, then a bare JFIF
    // ratio. So JFIF's 300 x 300 per inch beats an EXIF value of 72. Without a unit, 1 x 1 says
    // nothing and is dropped, while 2 x 1 is kept as the pixels' shape.
    const bool jfifUnit = info->saw_JFIF_marker && (info->density_unit == 1 || info->density_unit == 2);
    ExifSummary exif;
    if (jfifUnit && info->X_density > 0 && info->Y_density > 0) {
        metadata->resolution =
            MakeResolution(info->X_density, info->Y_density,
                           info->density_unit == 1 ? ResolutionUnit::Inch : ResolutionUnit::Centimetre);
    } else if (!metadata->exif.empty() && ReadExifSummary(metadata->exif.data(), metadata->exif.size(), &exif) &&
               exif.resolution) {
        metadata->resolution = exif.resolution;
    } else if (info->saw_JFIF_marker && info->density_unit == 0 && info->X_density > 0 && info->Y_density > 0 &&
               info->X_density != info->Y_density) {
        metadata->resolution = MakeResolution(info->X_density, info->Y_density, ResolutionUnit::None);
    }
    if (metadata->Empty()) return nullptr;
    return metadata;
}

// Call after jpeg_set_defaults, which resets the density, and before jpeg_start_compress, which
// writes the JFIF header from these fields.
void SetJpegDensity(j_compress_ptr info, const Metadata& metadata) {
    if (!metadata.resolution) return;
    // 65535 is the most that JFIF's 16-bit density fields hold. The unit below is taken from the
    // converted value, so that it belongs to the same numbers.
    WholeDensity d = ToWholeDensity(*metadata.resolution, 65535);
    info->density_unit = d.unit == ResolutionUnit::Inch ? 1 : d.unit == ResolutionUnit::Centimetre ? 2 : 0;
    info->X_density = static_cast<UINT16>(d.x);
    info->Y_density = static_cast<UINT16>(d.y);
}

void WriteJpegMetadata(j_compress_ptr info, const Metadata& metadata) {
    std::vector<unsigned char> exif = metadata.exif;
    if (exif.empty()) {
        // A TIFF's orientation, and without a JFIF header (CMYK) the
        // resolution, go in an EXIF block of their own.
        unsigned char small[kSmallExifSize];
        // CMYK files get no JFIF header, so SetJpegDensity's values would not reach the file; for
        // them the resolution goes here instead.
        const Resolution* resolution =
            metadata.resolution && !info->write_JFIF_header ? &*metadata.resolution : nullptr;
        exif.assign(small, small + MakeSmallExif(resolution, metadata.orientation, small));
    }
    // JPEG has no descriptive fields of its own; EXIF has some.
    exif = AddExifText(std::move(exif), DescriptiveExifText(metadata));
    // The limit is 65533 - 6 = 65527 bytes. A larger block is left out whole, as cutting it would
    // break it; XMP is treated alike, at 65533 - 29 = 65504.
    if (!exif.empty() && exif.size() <= kMostSegmentData - kExifPrefixSize)
        WriteSegment(info, kApp1, kExifPrefix, kExifPrefixSize, exif.data(), exif.size());
    if (!metadata.xmp.empty() && metadata.xmp.size() <= kMostSegmentData - kXmpPrefixSize)
        WriteSegment(info, kApp1, kXmpPrefix, kXmpPrefixSize,
                     reinterpret_cast<const unsigned char*>(metadata.xmp.data()), metadata.xmp.size());
    // The component count is that of the rows handed in (1, 3 or 4), so a profile for another kind
    // of image is not attached.
    if (!metadata.icc.empty() && IccFitsImage(metadata.icc, info->input_components)) WriteIcc(info, metadata.icc);
    for (const TextEntry& entry : metadata.text)
        if (entry.keyword == kCommentKeyword && !entry.text.empty() && entry.text.size() <= kMostSegmentData)
            WriteSegment(info, JPEG_COM, "", 0, reinterpret_cast<const unsigned char*>(entry.text.data()),
                         entry.text.size());
}

}  // namespace images
