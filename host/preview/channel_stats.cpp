// Histograms, cut-offs and shares per channel.
#include "channel_stats.h"

#include <cstdlib>

#include "levels.h"

namespace preview {

// Turns a parameter string, counts of byte values and the module's result for each value into one
// record per colour channel. MeasureChannels parses the string once with ReadParams, then passes
// each level through CutOffFor and uses ByteOfLevel to pick the channel's byte in both the counts
// and the result. The share is counted from the result's bytes, not from the cut-off.
std::array<int, 5> ReadParams(const std::string& params) {
    std::array<int, 5> fields{};
    const char* at = params.c_str();
    for (int& field : fields) {
        char* end = nullptr;
        long value = std::strtol(at, &end, 10);
        // strtol leaves 'end' at its start when no number follows, so this field and those after
        // it keep 0: "1 50" gives 1, 50, 0, 0, 0.
        if (end == at) break;
        field = static_cast<int>(value);
        at = end;
    }
    return fields;
}

int CutOffFor(int level) {
    if (level < 0) return 256;
    if (level <= 100) return fxhost::CutOffForLevel(level);
    return level == 101 ? -1 : 0;
}

int ByteOfLevel(FRMDATATYPE dataType, int level) { return dataType == FRM_DATATYPE_RGB ? 2 - level : level; }

std::vector<ChannelStats> MeasureChannels(FRMDATATYPE dataType, const ByteCounts& counts, const Pixels& valueResult,
                                          const std::string& params) {
    static const char* const grey[] = {"grey"};
    static const char* const rgb[] = {"red", "green", "blue"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    const char* const* names = dataType == FRM_DATATYPE_RGB ? rgb : dataType == FRM_DATATYPE_CMYK ? cmyk : grey;
    const int samples = static_cast<int>(counts.size());
    const std::array<int, 5> fields = ReadParams(params);
    std::vector<ChannelStats> channels(samples);
    for (int level = 0; level < samples; ++level) {
        ChannelStats& c = channels[level];
        const int byte = ByteOfLevel(dataType, level);
        c.name = names[level];
        c.level = fields[1 + level];
        c.cutOff = CutOffFor(c.level);
        c.histogram = counts[byte];
        uint64_t pixels = 0, whites = 0;
        for (int v = 0; v < 256; ++v) {
            pixels += c.histogram[v];
            // Pixel v of 'valueResult' is what value v becomes. Red is level 0 but byte 2, so its
            // value 10 is looked up at 10 * 3 + 2 = 32. With any other size the share stays 0.
            if (valueResult.bytes.size() == 256u * samples && valueResult.bytes[v * samples + byte] == 255)
                whites += c.histogram[v];
        }
        c.share = pixels ? static_cast<double>(whites) / static_cast<double>(pixels) : 0.0;
    }
    return channels;
}

}  // namespace preview
