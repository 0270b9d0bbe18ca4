// Page reports: channels from a parameter string, and the JSON line.
#include "run_report.h"

#include <cstdio>
#include <sstream>

#include "image_file.h"
#include "levels.h"

namespace fxhost {

namespace {

// The length of the well-formed UTF-8 sequence at the start of 'text'
// (n bytes), or 0 when it starts with none.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t n) {
    const unsigned char c = text[0];
    if (c < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0) low = 0xa0;   // no overlong forms
        if (c == 0xed) high = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (n < length || text[1] < low || text[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((text[i] & 0xc0) != 0x80) return 0;
    return length;
}

// 'text' as a JSON string, quotes included. A byte that is not part of
// well-formed UTF-8 (a file name in another encoding) becomes the escape
// \udcXX, the lone surrogate that stands for byte XX, so the line stays
// valid JSON and a reader can give the name back byte for byte.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = bytes[at];
        const std::size_t length = Utf8SequenceLength(bytes + at, text.size() - at);
        char escaped[8];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\udc%02x", c);
            out += escaped;
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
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
