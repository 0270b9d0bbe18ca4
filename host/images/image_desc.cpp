// What a description says about its samples: their count and name, and its
// depth as an 8-bit file would store it.
#include <algorithm>

#include "image_file.h"

namespace images {

int ColourSamples(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? 3 : dataType == FRM_DATATYPE_CMYK ? 4 : 1;
}

const char* DataTypeName(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? "RGB" : dataType == FRM_DATATYPE_CMYK ? "CMYK" : "grey";
}

ImageDesc AtMost8Bits(ImageDesc desc) {
    desc.bitsPerSample = std::min(desc.bitsPerSample, 8);
    if (desc.pnmMaxval > 255) desc.pnmMaxval = 255;
    return desc;
}

}  // namespace images
