// Levels and their cut-offs, and the parameter string.
#include "levels.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace fxhost {

int CutOffForLevel(int level) {
    int threshold = level == 0 ? 100 : 101 - level;
    return (threshold * 255 + 50) / 100;
}

int LevelForCutOff(int cut) {
    int best = 1;
    for (int level = 2; level <= 100; ++level)
        if (std::abs(CutOffForLevel(level) - cut) < std::abs(CutOffForLevel(best) - cut)) best = level;
    return best;
}

std::string FormatParams(const Levels& levels) {
    std::string text = std::to_string(levels.locked);
    for (int level : levels.level) {
        text += ' ';
        text += std::to_string(level);
    }
    return text;
}

namespace {

// Picks the one option given for a level, if any; false when several are.
bool PickOne(std::initializer_list<std::pair<const char*, const std::optional<int>*>> options,
             std::optional<int>* value, std::string* error) {
    const char* chosen = nullptr;
    for (const auto& [name, option] : options) {
        if (!option->has_value()) continue;
        if (chosen != nullptr) {
            *error = std::string("--") + chosen + " and --" + name + " both set the same level";
            return false;
        }
        chosen = name;
        *value = **option;
    }
    return true;
}

// 'text' with each control character shown as \t, \n or \xNN, so that a
// message quoting it stays one line and shows what it holds.
std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c < 32 || c == 127) {
            static const char hex[] = "0123456789abcdef";
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

bool ComposeLevels(const LevelOptions& o, Levels* levels, std::string* error) {
    *levels = Levels{};
    if (o.all) levels->level.fill(*o.all);
    std::array<std::optional<int>, 4> own;
    if (!PickOne({{"grey", &o.grey}, {"red", &o.red}, {"cyan", &o.cyan}}, &own[0], error) ||
        !PickOne({{"green", &o.green}, {"magenta", &o.magenta}}, &own[1], error) ||
        !PickOne({{"blue", &o.blue}, {"yellow", &o.yellow}}, &own[2], error) ||
        !PickOne({{"black", &o.black}}, &own[3], error))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!own[i]) continue;
        levels->level[i] = *own[i];
        levels->locked = 0;
    }
    return true;
}

std::vector<std::string> UnfitLevelOptions(const LevelOptions& o, FRMDATATYPE dataType) {
    const struct {
        const char* name;
        const std::optional<int>* value;
        FRMDATATYPE suits;
    } options[] = {
        {"--grey", &o.grey, FRM_DATATYPE_GREY},     {"--red", &o.red, FRM_DATATYPE_RGB},
        {"--green", &o.green, FRM_DATATYPE_RGB},    {"--blue", &o.blue, FRM_DATATYPE_RGB},
        {"--cyan", &o.cyan, FRM_DATATYPE_CMYK},     {"--magenta", &o.magenta, FRM_DATATYPE_CMYK},
        {"--yellow", &o.yellow, FRM_DATATYPE_CMYK}, {"--black", &o.black, FRM_DATATYPE_CMYK},
    };
    std::vector<std::string> unfit;
    for (const auto& option : options)
        if (option.value->has_value() && dataType != option.suits) unfit.push_back(option.name);
    return unfit;
}

bool CheckParamString(const std::string& text, std::string* error) {
    // The module splits its string at spaces and reads each piece as an
    // optional minus sign and decimal digits; anything else (a tab, a plus
    // sign, a letter) it misreads without a word, so only this form passes.
    int fields = 0;
    bool fits = true;
    std::size_t at = 0;
    while (fits) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        std::size_t end = at;
        if (text[end] == '-') ++end;
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        const bool separated = end == text.size() || text[end] == ' ';
        if (end == digits || !separated) {
            fits = false;
            break;
        }
        // Within 32 bits: at most ten digits after leading zeros, then compared.
        std::size_t first = digits;
        while (first + 1 < end && text[first] == '0') ++first;
        const long long limit = text[at] == '-' ? 2147483648LL : 2147483647LL;
        fits = end - first <= 10 && std::stoll(text.substr(first, end - first)) <= limit;
        ++fields;
        at = end;
    }
    if (fits && fields == 5) return true;
    *error = "--params \"" + Printable(text) +
             "\" is not five integers separated by spaces, each an optional minus sign and decimal digits "
             "within 32 bits (locked, then levels 1 to 4, e.g. \"1 50 50 50 50\")";
    return false;
}

}  // namespace fxhost
