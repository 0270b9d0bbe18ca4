// TIFF metadata through libtiff's tags.
#include "tiff_metadata.h"

#include <algorithm>

#include "exif_block.h"
#include "tiff_handle.h"

namespace images {

namespace {

// The EXIF and GPS directories as one EXIF block, read from the file itself:
// libtiff gives their values parsed, and a block must carry them as stored.
// Classic TIFF only; a BigTIFF's directories are laid out otherwise.
std::vector<unsigned char> ReadTiffExif(TIFF* tiff, int orientation) {
    // The library hands out these directory offsets as 64-bit values, even for a classic TIFF. An
    // offset of 0 is treated like an absent tag.
    uint64_t exifOffset = 0, gpsOffset = 0;
    const bool exif = TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset) && exifOffset != 0;
    const bool gps = TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsOffset) && gpsOffset != 0;
    if ((!exif && !gps) || TIFFIsBigTIFF(tiff)) return {};
    // Borrows the TIFF handle, so it is usable only while the file is open. TiffReadAt leaves the
    // library's own position where it was.
    ReadAt read = [tiff](uint64_t offset, unsigned char* out, std::size_t size) {
        return TiffReadAt(tiff, offset, out, size);
    };
    // The bytes come from the file unconverted, so the file's byte order has to be passed along. A
    // directory that is absent is passed as offset 0.
    return ExifFromTiffDirectories(read, TIFFIsBigEndian(tiff) != 0, exif ? exifOffset : 0, gps ? gpsOffset : 0,
                                   orientation);
}

// The text tags of an EXIF block's first directory that TIFF has tags of
// its own for. The block itself has no place in TIFF, so these are what of
// it survives.
constexpr int kTagsFromExif[] = {TIFFTAG_MAKE,     TIFFTAG_MODEL,     TIFFTAG_SOFTWARE,        TIFFTAG_ARTIST,
                                 TIFFTAG_DATETIME, TIFFTAG_COPYRIGHT, TIFFTAG_IMAGEDESCRIPTION};

// Sets each of kTagsFromExif the EXIF block holds and the record's own
// fields (or text entries standing for them) do not: those win.
bool WriteTiffFromExif(TIFF* tiff, const Metadata& metadata) {
    if (metadata.exif.empty()) return true;
    const std::array<std::string, kDescriptiveCount> fields = DescriptiveWithText(metadata);
    bool ok = true;
    for (int tag : kTagsFromExif) {
        // Finds the descriptive field that shares this TIFF tag. If that field has a value, the
        // EXIF text is skipped; a tag with no such field is taken from the block directly.
        const auto own = std::find_if(kDescriptiveFields.begin(), kDescriptiveFields.end(),
                                      [tag](const DescriptiveField& f) { return f.tiffTag == tag; });
        if (own != kDescriptiveFields.end() && !fields[static_cast<std::size_t>(own->field)].empty()) continue;
        const std::string text = ReadExifText(metadata.exif.data(), metadata.exif.size(), tag);
        // The call stands before '&& ok' so that the remaining tags are still set after one has
        // failed.
        if (!text.empty()) ok = TIFFSetField(tiff, static_cast<uint32_t>(tag), text.c_str()) == 1 && ok;
    }
    return ok;
}

}  // namespace

// Collects what the current directory holds and gives null when that is nothing, so callers test
// the pointer before using it. A missing tag is not an error.
std::shared_ptr<const Metadata> ReadTiffMetadata(TIFF* tiff) {
    auto metadata = std::make_shared<Metadata>();
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    // A resolution needs both axes; a file with only one of them gets none. The unit falls back to
    // the library's default when its tag is absent.
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        metadata->resolution = MakeResolution(x, y,
                                              unit == RESUNIT_CENTIMETER ? ResolutionUnit::Centimetre
                                              : unit == RESUNIT_NONE     ? ResolutionUnit::None
                                                                         : ResolutionUnit::Inch);
    }
    uint32_t size = 0;
    void* data = nullptr;
    // The profile's bytes belong to the library, so they are copied into the record, which can
    // then outlive the open file.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) && data != nullptr) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        metadata->icc.assign(bytes, bytes + size);
    }
    size = 0;
    data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &size, &data) && data != nullptr)
        metadata->xmp.assign(static_cast<const char*>(data), size);
    for (const DescriptiveField& f : kDescriptiveFields) {
        const char* text = nullptr;
        if (TIFFGetField(tiff, static_cast<uint32_t>(f.tiffTag), &text) && text != nullptr)
            metadata->Set(f.field, text);
    }
    // Read without the library's default, so that an absent tag is not taken for a stated
    // orientation. Values outside 1 to 8 are ignored.
    uint16_t orientation = 0;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
        metadata->orientation = orientation;
    // Comes after the orientation is settled, because that value goes into building the block.
    metadata->exif = ReadTiffExif(tiff, metadata->orientation);
    if (metadata->Empty()) return nullptr;
    return metadata;
}

// Tries every item even after one is refused, and returns false if any was. Items left out on
// purpose, such as a profile that does not fit the image, do not count as failures.
bool WriteTiffMetadata(TIFF* tiff, const Metadata& metadata, int colourSamples) {
    bool ok = true;
    if (metadata.resolution) {
        const Resolution& r = *metadata.resolution;
        const uint16_t unit = r.unit == ResolutionUnit::Inch         ? RESUNIT_INCH
                              : r.unit == ResolutionUnit::Centimetre ? RESUNIT_CENTIMETER
                                                                     : RESUNIT_NONE;
        ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(r.x)) == 1 && ok;
        ok = TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(r.y)) == 1 && ok;
        ok = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit) == 1 && ok;
    }
    // The tag's length is passed as 32 bits, so a larger profile is left out rather than written
    // with a cut-off length. The same limit holds for the XMP packet below.
    if (!metadata.icc.empty() && metadata.icc.size() <= 0xffffffffu && IccFitsImage(metadata.icc, colourSamples))
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()), metadata.icc.data()) ==
                 1 &&
             ok;
    if (!metadata.xmp.empty() && metadata.xmp.size() <= 0xffffffffu)
        ok = TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()), metadata.xmp.data()) ==
                 1 &&
             ok;
    const int orientation = TiffOrientation(metadata);
    // An orientation of 0 means none is known, and then the tag is not written.
    if (orientation != 0) ok = TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(orientation)) == 1 && ok;
    // Texts from the EXIF block go in first and the record's own fields after them; the former
    // skips any tag the latter will fill.
    ok = WriteTiffFromExif(tiff, metadata) && ok;
    return WriteTiffDescriptive(tiff, metadata) && ok;
}

// Can be called again on the same TIFF, as when text turns up after the pixels: setting a tag
// again replaces its value. An empty field is passed over and does not erase a value set earlier.
bool WriteTiffDescriptive(TIFF* tiff, const Metadata& metadata) {
    bool ok = true;
    const std::array<std::string, kDescriptiveCount> fields = DescriptiveWithText(metadata);
    for (const DescriptiveField& f : kDescriptiveFields) {
        const std::string& value = fields[static_cast<std::size_t>(f.field)];
        if (!value.empty()) ok = TIFFSetField(tiff, static_cast<uint32_t>(f.tiffTag), value.c_str()) == 1 && ok;
    }
    return ok;
}

// The record's own orientation wins over the one in the EXIF block. With own value 6 and an EXIF
// value of 1 the result is 6; with neither, or with a block that cannot be read, it is 0.
int TiffOrientation(const Metadata& metadata) {
    if (metadata.orientation != 0) return metadata.orientation;
    ExifSummary exif;
    if (!metadata.exif.empty() && ReadExifSummary(metadata.exif.data(), metadata.exif.size(), &exif))
        return exif.orientation;
    return 0;
}

}  // namespace images
