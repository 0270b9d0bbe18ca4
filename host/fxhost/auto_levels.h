// The first pass of --auto: every pixel of the image is read once to choose
// each channel's level from its histogram (Otsu's cut-off, mapped to the
// level with the nearest cut-off).
#pragma once

#include <string>

namespace fxhost {

struct AutoLevels {
    std::string params;  // the parameter string that applies the chosen levels
    std::string report;  // "red 47 (cut-off 140), ...": the level chosen for each channel
};

// Reads page 'page' (1 for the first) of the image at 'path' (shown in
// messages as 'shown') and fills 'chosen'. Returns 0 on success, else an
// exit code with the reason in 'error'.
int ChooseLevels(const std::string& path, const std::string& shown, int page, AutoLevels* chosen, std::string* error);

}  // namespace fxhost
