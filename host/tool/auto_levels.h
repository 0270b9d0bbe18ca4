// The first pass of --auto: every pixel of the image is read once to choose
// each channel's level from its histogram by one of the threshold methods
// (threshold_methods.h): the method's threshold t asks for the cut-off
// t + 1, and the level chosen is the one whose cut-off is nearest to it.
//
// Where the method has no answer the channel falls back, and its report
// says so: a channel of one value only, or none at all (a mask that is 0
// everywhere), gets level 50; 'minimum' without two peaks gets Otsu's
// method's level.
#pragma once

#include <string>
#include <vector>

#include "image_file.h"
#include "region.h"
#include "run_report.h"
#include "threshold_methods.h"

namespace fxhost {

struct AutoLevels {
    std::string params;                   // the parameter string that applies the chosen levels
    std::string report;                   // "red 47 (cut-off 140), ...": the level chosen for each channel
    std::vector<ChannelReport> channels;  // the same, a record a channel (no shares)
};

// Reads every row of 'reader' (its image shown in messages as 'shown') and
// fills 'chosen' by 'method' from the pixels inside 'area' only, each
// counted as often as the matching pixel of 'mask' (a grey image of the
// same size) is bright: never where it is 0. Without a mask every pixel
// counts once. Returns 0 on success, else an exit code with the reason in
// 'error'.
int ChooseLevels(images::ImageReader& reader, const PixelRect& area, images::ImageReader* mask, ThresholdMethod method,
                 const std::string& shown, AutoLevels* chosen, std::string* error);

// The level 'method' chooses for one channel's histogram, with the
// fallback's reason in 'fallback' ("" when the method answered).
int LevelForHistogram(ThresholdMethod method, const Histogram& histogram, std::string* fallback);

}  // namespace fxhost
