// JPEG metadata over any bytes: JFIF density, APP1 EXIF and XMP, APP2 ICC
// chunks, comments read, written into a new JPEG and read back the same
// (see metadata_fuzz.h).
#include "formats.h"
#include "exif_block.h"
#include "fuzz/metadata_fuzz.h"

namespace {

std::unique_ptr<images::ImageReader> Open(const std::string& path, images::Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    return images::FindFormat("jpeg").open(path, file, problem);
}

std::unique_ptr<images::ImageWriter> Create(const std::string& path, const images::ImageDesc& desc,
                                            images::Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    return images::FindFormat("jpeg").create(file, path, desc, nullptr, problem);
}

void Check(const images::Metadata& in, const images::Metadata& out, const images::ImageDesc& desc) {
    fuzz::CheckRecord(in);
    // A resolution is kept, though JFIF holds it in whole numbers; a CMYK
    // file has no JFIF header and keeps only the one its EXIF block holds.
    images::ExifSummary exif;
    const bool exifResolution = images::ReadExifSummary(in.exif.data(), in.exif.size(), &exif) && exif.resolution;
    if (desc.dataType != FRM_DATATYPE_CMYK || in.exif.empty() || exifResolution)
        FUZZ_CHECK(in.resolution.has_value() == out.resolution.has_value());
    // A profile for another colour model than the image's is left out.
    FUZZ_CHECK(
        out.icc ==
        (images::IccFitsImage(in.icc, images::ColourSamples(desc.dataType)) ? in.icc : std::vector<unsigned char>{}));
    if (in.exif.empty() && desc.dataType != FRM_DATATYPE_CMYK) FUZZ_CHECK(out.exif.empty());
    if (!in.exif.empty()) FUZZ_CHECK(in.exif == out.exif);
    FUZZ_CHECK(in.xmp == out.xmp);
    size_t comments = 0;
    for (const images::TextEntry& e : in.text) {
        if (e.text.empty()) continue;  // an empty comment is not worth a segment
        FUZZ_CHECK(comments < out.text.size());
        FUZZ_CHECK(fuzz::SameText(e, out.text[comments++]));
    }
    FUZZ_CHECK(comments == out.text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMetadataRoundTrip(data, size, Open, Create, Check);
    return 0;
}
