// What a description says about its samples (their count, name and depth)
// and the descriptions a writer gets for a name, a depth and a blend.
#include <algorithm>
#include <string>

#include "formats.h"
#include "image_file.h"

namespace images {

int ColourSamples(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? 3 : dataType == FRM_DATATYPE_CMYK ? 4 : 1;
}

const char* DataTypeName(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? "RGB" : dataType == FRM_DATATYPE_CMYK ? "CMYK" : "grey";
}

FileForm::~FileForm() = default;

bool IsBilevel(const ImageDesc& desc) { return desc.form && desc.form->Bilevel(); }

std::string DepthText(const ImageDesc& desc) {
    std::string text = std::to_string(IsBilevel(desc) ? 1 : desc.bitsPerSample) + "-bit";
    if (desc.form) text += desc.form->DepthNote();
    return text;
}

// A writer given 8-bit samples writes 8-bit ones, at the largest maxval
// 8 bits hold where its format has one (pnm_writer.cpp).
ImageDesc AtMost8Bits(ImageDesc desc) {
    desc.bitsPerSample = std::min(desc.bitsPerSample, 8);
    return desc;
}

ImageDesc WithGreyLevels(ImageDesc desc) {
    if (desc.form)
        if (std::shared_ptr<const FileForm> levels = desc.form->ForGreyLevels()) desc.form = std::move(levels);
    return desc;
}

ImageDesc DescForName(const Format& format, const std::string& name, ImageDesc desc) {
    return format.forName != nullptr ? format.forName(name, std::move(desc)) : desc;
}

}  // namespace images
