// PNG metadata through libpng's info structure.
#include "png_metadata.h"

#include "exif_block.h"

#include <cmath>
#include <cstring>

namespace images {

namespace {

// Shared by reading and writing, so a packet written here is recognised when read back.
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
constexpr char kIccName[] = "ICC profile";

// Lends the entry's own strings to libpng, which copies them inside png_set_text; the const_casts
// only satisfy its types. The compression value also selects the chunk: the ITXT constants give
// iTXt, the others tEXt or zTXt.
void SetText(png_structp png, png_infop info, const TextEntry& entry) {
    png_text t{};
    t.compression = entry.international ? (entry.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE)
                                        : (entry.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE);
    t.key = const_cast<png_charp>(entry.keyword.c_str());
    t.text = const_cast<png_charp>(entry.text.c_str());
    t.text_length = entry.text.size();
    t.lang = const_cast<png_charp>(entry.language.c_str());
    t.lang_key = const_cast<png_charp>(entry.translatedKeyword.c_str());
    png_set_text(png, info, &t, 1);
}

}  // namespace

void ReadPngMetadata(png_structp png, png_infop info, Metadata* out) {
    *out = Metadata{};
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // pHYs counts pixels per metre, so 11811 becomes 118.11 per centimetre. With an unknown unit
    // the two numbers only give the pixel's shape and are kept undivided.
    if (png_get_pHYs(png, info, &x, &y, &unit)) {
        const bool metre = unit == PNG_RESOLUTION_METER;
        out->resolution = MakeResolution(metre ? x / 100.0 : x, metre ? y / 100.0 : y,
                                         metre ? ResolutionUnit::Centimetre : ResolutionUnit::None);
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    // The profile still belongs to libpng, so its bytes are copied out; the same goes for the EXIF
    // block below.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile != nullptr)
        out->icc.assign(profile, profile + length);
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif != nullptr) out->exif.assign(exif, exif + exifSize);
    png_textp text = nullptr;
    int count = 0;
    // Without text chunks count stays 0 and the loop does not run.
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& t = text[i];
        const bool international =
            t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt;
        // libpng keeps the length of iTXt text in a field of its own, apart from that of tEXt and
        // zTXt.
        const std::size_t size = international ? t.itxt_length : t.text_length;
        std::string value = t.text != nullptr ? std::string(t.text, size) : std::string();
        // The first non-empty iTXt packet under this keyword becomes the XMP. Later ones, and tEXt
        // or zTXt chunks with the same keyword, stay ordinary text entries.
        if (international && std::strcmp(t.key, kXmpKeyword) == 0 && out->xmp.empty()) {
            out->xmp = std::move(value);
            continue;
        }
        TextEntry entry;
        entry.keyword = t.key;
        entry.text = std::move(value);
        entry.international = international;
        entry.compressed = t.compression == PNG_TEXT_COMPRESSION_zTXt || t.compression == PNG_ITXT_COMPRESSION_zTXt;
        if (international && t.lang != nullptr) entry.language = t.lang;
        if (international && t.lang_key != nullptr) entry.translatedKeyword = t.lang_key;
        out->text.push_back(std::move(entry));
    }
}

void SetPngMetadata(png_structp png, png_infop info, const PngMetadataPart& part) {
    // A part without a record sets nothing, not even its text entries.
    if (part.record == nullptr) return;
    const Metadata& m = *part.record;
    if (part.header && m.resolution) {
        const Resolution& r = *m.resolution;
        if (r.unit == ResolutionUnit::None) {
            // The limit is 2^31 - 1, the largest integer a PNG chunk field may hold.
            WholeDensity d = ToWholeDensity(r, 0x7fffffff);
            png_set_pHYs(png, info, d.x, d.y, PNG_RESOLUTION_UNKNOWN);
        } else {
            png_set_pHYs(png, info, WholePixelsPerMetre(r.x, r.unit), WholePixelsPerMetre(r.y, r.unit),
                         PNG_RESOLUTION_METER);
        }
    }
    // The colour type is read from 'info', so the image header must be set before this call.
    // Palette images carry the colour bit too and so ask for a 3-channel profile; grey ones ask
    // for 1. The size test keeps the cast to 32 bits from truncating.
    if (part.header && !m.icc.empty() && m.icc.size() <= 0xffffffffu &&
        IccFitsImage(m.icc, png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR ? 3 : 1))
        png_set_iCCP(png, info, kIccName, PNG_COMPRESSION_TYPE_BASE, m.icc.data(),
                     static_cast<png_uint_32>(m.icc.size()));
    // A chunk's length may not exceed 2^31 - 1 bytes. A larger block is left out, and the branch
    // below does not replace it, since it requires an empty one.
    if (part.exif && !m.exif.empty() && m.exif.size() <= 0x7fffffffu) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(m.exif.size()), const_cast<png_bytep>(m.exif.data()));
    } else if (part.header && m.exif.empty()) {
        // A TIFF's orientation goes in an EXIF block of its own.
        unsigned char exif[kSmallExifSize];
        // Tied to the header part, whatever part.exif says. The buffer may live on the stack
        // because libpng copies the block; a size of 0 means there is nothing to write.
        std::size_t size = MakeSmallExif(nullptr, m.orientation, exif);
        if (size > 0) png_set_eXIf_1(png, info, static_cast<png_uint_32>(size), exif);
    }
    for (std::size_t i = 0; i < part.textCount; ++i) SetText(png, info, part.text[i]);
    // Sent as iTXt because ReadPngMetadata accepts XMP from that chunk type alone.
    if (part.xmp && !m.xmp.empty()) {
        png_text t{};
        t.compression = PNG_ITXT_COMPRESSION_NONE;
        t.key = const_cast<png_charp>(kXmpKeyword);
        t.text = const_cast<png_charp>(m.xmp.c_str());
        t.text_length = m.xmp.size();
        t.lang = const_cast<png_charp>("");
        t.lang_key = const_cast<png_charp>("");
        png_set_text(png, info, &t, 1);
    }
}

}  // namespace images
