// How a JPEG file stores its image, as the JPEG reader finds it and the JPEG
// writer keeps it: whether its CMYK samples are stored inverted (255 - ink),
// as files with the Adobe marker store them.
#pragma once

#include "image_file.h"

namespace images {

struct JpegForm final : FileForm {
    bool cmykInverted = false;
};

}  // namespace images
