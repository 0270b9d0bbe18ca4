// Histograms, cut-offs and shares per channel.
#include "channel_stats.h"

#include <cstdlib>

#include "levels.h"

namespace preview {

// Numbers are separated by white space alone, and reading stops at the first thing that is not a
// number, leaving the rest 0: "1 50 x 70" gives 1, 50, 0, 0, 0.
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

// For RGB, level 0 (red) is byte 2, level 1 is byte 1 and level 2 is byte 0; the other types keep
// their order.
int ByteOfLevel(FRMDATATYPE dataType, int level) { return dataType == FRM_DATATYPE_RGB ? 2 - level : level; }

ByteCounts CountValues(const Pixels& pixels) {
    const int samples = pixels.Samples();
    ByteCounts counts(samples);
    for (auto& c : counts) c.fill(0);
    const unsigned char* p = pixels.bytes.data();
    const std::size_t n = pixels.bytes.size();
    // The bound drops an incomplete pixel at the end, so p[i + s] stays inside the buffer.
    for (std::size_t i = 0; i + samples <= n; i += samples)
        for (int s = 0; s < samples; ++s) ++counts[s][p[i + s]];
    return counts;
}

namespace {

// How many of each byte of a pixel are 255, over the whole of 'pixels'.
template <int samples>
std::array<uint64_t, 4> CountWhites(const Pixels& pixels) {
    // Four slots fit the widest pixel; with fewer samples the unused ones stay 0.
    std::array<uint64_t, 4> whites{};
    const unsigned char* p = pixels.bytes.data();
    const std::size_t n = pixels.bytes.size() / samples;
    for (std::size_t i = 0; i < n; ++i, p += samples)
        for (int s = 0; s < samples; ++s) whites[s] += p[s] == 255;
    return whites;
}

}  // namespace

std::vector<ChannelStats> MeasureChannels(FRMDATATYPE dataType, const ByteCounts& viewCounts, const Pixels& result,
                                          const std::string& params) {
    static const char* const grey[] = {"grey"};
    static const char* const rgb[] = {"red", "green", "blue"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    const char* const* names = dataType == FRM_DATATYPE_RGB ? rgb : dataType == FRM_DATATYPE_CMYK ? cmyk : grey;
    const int samples = static_cast<int>(viewCounts.size());
    const std::array<int, 5> fields = ReadParams(params);
    const std::size_t pixels = static_cast<std::size_t>(result.width) * result.height;
    // The sample count comes from the view's counts, so 'result' must have the same bytes per
    // pixel as the view.
    const std::array<uint64_t, 4> whites = samples == 1   ? CountWhites<1>(result)
                                           : samples == 3 ? CountWhites<3>(result)
                                                          : CountWhites<4>(result);
    std::vector<ChannelStats> channels(samples);
    for (int level = 0; level < samples; ++level) {
        ChannelStats& c = channels[level];
        const int byte = ByteOfLevel(dataType, level);
        c.name = names[level];
        // Field 0 is the locked number, so levels start at field 1 and a fourth level uses field
        // 4, the last.
        c.level = fields[1 + level];
        c.cutOff = CutOffFor(c.level);
        // Histogram and share go by stored byte, name and level by level order: the red entry
        // reads byte 2.
        c.histogram = viewCounts[byte];
        c.share = pixels ? static_cast<double>(whites[byte]) / static_cast<double>(pixels) : 0.0;
    }
    return channels;
}

}  // namespace preview
