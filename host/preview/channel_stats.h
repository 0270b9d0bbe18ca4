// What the panel's levels do to each channel of the view: its histogram,
// its cut-off and the share of its pixels that become 255.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view_image.h"

namespace preview {

struct ChannelStats {
    std::string name;                       // "grey", "red", ... "black"
    int level = 50;                         // the parameter string's level for it
    int cutOff = 130;                       // first value that becomes 255; 0 all, 256 none; -1 copied (level 101)
    std::array<uint64_t, 256> histogram{};  // of every pixel of the image (or page)
    double share = 0;                       // of the image's pixels, those whose value becomes 255
};

// The five numbers of a parameter string (locked, then levels 1 to 4); a
// missing or unreadable number counts as 0, as the module reads it.
std::array<int, 5> ReadParams(const std::string& params);

// The cut-off of a level: 0 to 100 by the module's rule, 101 copies (-1),
// above 101 everything becomes 255 (0), below 0 nothing does (256).
int CutOffFor(int level);

// One entry per colour channel of the data type, in level order (grey; red,
// green, blue; cyan, magenta, yellow, black): the histogram of the image
// ('counts', as ReadView counts it), the level and cut-off from 'params', and
// the share of the image's pixels whose value the module makes 255, by
// 'valueResult' (ImagePane::ValueResult: what each value becomes).
std::vector<ChannelStats> MeasureChannels(FRMDATATYPE dataType, const ByteCounts& counts, const Pixels& valueResult,
                                          const std::string& params);

// The byte of a pixel that holds level 'level' (0-based): RGB rows are
// stored blue, green, red.
int ByteOfLevel(FRMDATATYPE dataType, int level);

}  // namespace preview
