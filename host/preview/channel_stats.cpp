// Histograms, cut-offs and shares per channel.
#include "channel_stats.h"

#include <cstdlib>

#include "levels.h"

namespace preview {

std::array<int, 5> ReadParams(const std::string& params) {
    std::array<int, 5> fields{};
    const char* at = params.c_str();
    for (int& field : fields) {
        char* end = nullptr;
        long value = std::strtol(at, &end, 10);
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

std::vector<ChannelStats> MeasureChannels(const Pixels& view, const Pixels& result, const std::string& params) {
    static const char* const grey[] = {"grey"};
    static const char* const rgb[] = {"red", "green", "blue"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    const char* const* names = view.dataType == FRM_DATATYPE_RGB ? rgb : view.dataType == FRM_DATATYPE_CMYK ? cmyk : grey;
    const int samples = view.Samples();
    const std::array<int, 5> fields = ReadParams(params);
    std::vector<ChannelStats> channels(samples);
    std::vector<std::array<uint32_t, 256>> counts(samples);
    std::vector<uint64_t> whites(samples, 0);
    const std::size_t pixels = static_cast<std::size_t>(view.width) * view.height;
    const bool haveResult = result.bytes.size() == view.bytes.size();
    for (std::size_t i = 0; i < pixels; ++i)
        for (int s = 0; s < samples; ++s) {
            ++counts[s][view.bytes[i * samples + s]];
            if (haveResult && result.bytes[i * samples + s] == 255) ++whites[s];
        }
    for (int level = 0; level < samples; ++level) {
        ChannelStats& c = channels[level];
        const int byte = ByteOfLevel(view.dataType, level);
        c.name = names[level];
        c.level = fields[1 + level];
        c.cutOff = CutOffFor(c.level);
        c.histogram = counts[byte];
        c.share = pixels ? static_cast<double>(whites[byte]) / static_cast<double>(pixels) : 0.0;
    }
    return channels;
}

}  // namespace preview
