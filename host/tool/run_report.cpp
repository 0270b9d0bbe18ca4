// Page reports: channels from a parameter string, and the JSON line.
#include "run_report.h"

#include <cstdio>
#include <sstream>

#include "image_file.h"
#include "levels.h"

namespace fxhost {

namespace {

// 'text' as a JSON string, quotes included.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The cut-off the module applies for any level: 101 copies the channel,
// levels above it make every value 255 and levels below 0 none.
std::optional<int> CutOffForAnyLevel(long long level) {
    if (level == 101) return std::nullopt;
    if (level > 101) return 0;
    if (level < 0) return 256;
    return CutOffForLevel(static_cast<int>(level));
}

}  // namespace

const char* ChannelName(FRMDATATYPE dataType, int level) {
    static const char* const rgb[] = {"red", "green", "blue", "black"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    if (dataType == FRM_DATATYPE_GREY) return "grey";
    return dataType == FRM_DATATYPE_CMYK ? cmyk[level] : rgb[level];
}

std::vector<ChannelReport> ChannelsForParams(FRMDATATYPE dataType, const std::string& params) {
    std::istringstream fields(params);
    long long locked = 0, level[4] = {50, 50, 50, 50};
    fields >> locked >> level[0] >> level[1] >> level[2] >> level[3];
    const int used = dataType == FRM_DATATYPE_GREY ? 1 : images::ColourSamples(dataType);
    std::vector<ChannelReport> channels;
    for (int i = 0; i < used; ++i) {
        ChannelReport channel;
        channel.channel = ChannelName(dataType, i);
        channel.level = static_cast<int>(level[i]);
        channel.cutOff = CutOffForAnyLevel(level[i]);
        channels.push_back(channel);
    }
    return channels;
}

std::string ReportJson(const PageReport& r) {
    std::string line = "{\"file\":" + JsonString(r.file) + ",\"page\":" + std::to_string(r.page) +
                       ",\"type\":" + JsonString(images::DataTypeName(r.dataType)) +
                       ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height) +
                       ",\"method\":" + (r.method ? JsonString(MethodRow(*r.method).name) : std::string("null")) +
                       ",\"channels\":[";
    for (std::size_t i = 0; i < r.channels.size(); ++i) {
        const ChannelReport& c = r.channels[i];
        line += std::string(i == 0 ? "" : ",") + "{\"channel\":" + JsonString(c.channel) +
                ",\"level\":" + std::to_string(c.level) +
                ",\"cutoff\":" + (c.cutOff ? std::to_string(*c.cutOff) : std::string("null"));
        if (c.share >= 0) {
            char share[32];
            std::snprintf(share, sizeof share, "%.6g", c.share);
            line += std::string(",\"share\":") + share;
        }
        if (!c.fallback.empty()) line += ",\"fallback\":" + JsonString(c.fallback);
        line += "}";
    }
    return line + "],\"params\":" + JsonString(r.params) + "}";
}

}  // namespace fxhost
