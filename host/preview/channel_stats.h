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
    std::string name;  // "grey", "red", ... "black"
    int level = 50;    // the parameter string's level for it
    int cutOff = 130;  // first value that becomes 255; 0 all, 256 none; -1 copied (level 101)
    std::array<uint32_t, 256> histogram{};
    double share = 0;  // of the channel's values in the result, those that are 255
};

// The five numbers of a parameter string (locked, then levels 1 to 4); a
// missing or unreadable number counts as 0, as the module reads it.
std::array<int, 5> ReadParams(const std::string& params);

// The cut-off of a level: 0 to 100 by the module's rule, 101 copies (-1),
// above 101 everything becomes 255 (0), below 0 nothing does (256).
int CutOffFor(int level);

// A 256-bin count of each byte of a pixel, in the pixel's byte order.
using ByteCounts = std::vector<std::array<uint32_t, 256>>;
ByteCounts CountValues(const Pixels& pixels);

// One entry per colour channel of the data type, in level order (grey; red,
// green, blue; cyan, magenta, yellow, black): the histogram of the view
// ('viewCounts', from CountValues), the level and cut-off from 'params' and
// the share of 255 in 'result', the view thresholded.
std::vector<ChannelStats> MeasureChannels(FRMDATATYPE dataType, const ByteCounts& viewCounts, const Pixels& result,
                                          const std::string& params);

// The byte of a pixel that holds level 'level' (0-based): RGB rows are
// stored blue, green, red.
int ByteOfLevel(FRMDATATYPE dataType, int level);

}  // namespace preview
