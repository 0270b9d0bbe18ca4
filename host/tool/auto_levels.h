// The first pass of --auto: every pixel of the image is read once to choose
// each channel's level from its histogram (Otsu's cut-off, mapped to the
// level with the nearest cut-off).
#pragma once

#include <string>

#include "image_file.h"
#include "region.h"

namespace fxhost {

struct AutoLevels {
    std::string params;  // the parameter string that applies the chosen levels
    std::string report;  // "red 47 (cut-off 140), ...": the level chosen for each channel
};

// Reads every row of 'reader' (its image shown in messages as 'shown') and
// fills 'chosen' from the pixels inside 'area' only, each counted as often
// as the matching pixel of 'mask' (a grey image of the same size) is bright:
// never where it is 0. Without a mask every pixel counts once. Returns 0 on
// success, else an exit code with the reason in 'error'.
int ChooseLevels(images::ImageReader& reader, const PixelRect& area, images::ImageReader* mask,
                 const std::string& shown, AutoLevels* chosen, std::string* error);

}  // namespace fxhost
