// TIFF metadata through libtiff's tags.
#include "tiff_metadata.h"

namespace images {

std::shared_ptr<const Metadata> ReadTiffMetadata(TIFF* tiff) {
    auto metadata = std::make_shared<Metadata>();
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        metadata->resolution = MakeResolution(x, y,
                                              unit == RESUNIT_CENTIMETER ? ResolutionUnit::Centimetre
                                              : unit == RESUNIT_NONE     ? ResolutionUnit::None
                                                                         : ResolutionUnit::Inch);
    }
    uint32_t size = 0;
    void* data = nullptr;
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
        if (TIFFGetField(tiff, static_cast<uint32_t>(f.tiffTag), &text) && text != nullptr) metadata->Set(f.field, text);
    }
    if (metadata->Empty()) return nullptr;
    return metadata;
}

bool WriteTiffMetadata(TIFF* tiff, const Metadata& metadata) {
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
    if (!metadata.icc.empty() && metadata.icc.size() <= 0xffffffffu)
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()), metadata.icc.data()) == 1 && ok;
    if (!metadata.xmp.empty() && metadata.xmp.size() <= 0xffffffffu)
        ok = TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()), metadata.xmp.data()) == 1 && ok;
    return WriteTiffDescriptive(tiff, metadata) && ok;
}

bool WriteTiffDescriptive(TIFF* tiff, const Metadata& metadata) {
    bool ok = true;
    const std::array<std::string, kDescriptiveCount> fields = DescriptiveWithText(metadata);
    for (const DescriptiveField& f : kDescriptiveFields) {
        const std::string& value = fields[static_cast<std::size_t>(f.field)];
        if (!value.empty()) ok = TIFFSetField(tiff, static_cast<uint32_t>(f.tiffTag), value.c_str()) == 1 && ok;
    }
    return ok;
}

}  // namespace images
