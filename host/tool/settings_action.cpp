// The grammar of fxhost settings' actions: a slider and a position, a
// slider and a key, or a button.
#include "settings_action.h"

#include <windows.h>

#include <map>

namespace fxhost {

namespace {

// Names are in lower case because ParseSettingsAction passes the typed name through Lower before
// the lookup.
const std::map<std::string, unsigned> kKeys = {
    {"left", VK_LEFT},    {"right", VK_RIGHT},   {"up", VK_UP},     {"down", VK_DOWN},
    {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"home", VK_HOME}, {"end", VK_END},
};

std::string Lower(std::string text) {
    // Changes ASCII letters only, independent of the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "N" of "N=REST" as a slider number 1 to 4; false otherwise.
bool ReadRow(const std::string& text, int* row, std::string* rest) {
    std::size_t equals = text.find('=');
    // Requiring '=' at index 1 rejects an empty text, a missing '=' and "12=5" at once, and
    // guarantees that text[0] exists.
    if (equals != 1 || text[0] < '1' || text[0] > '4') return false;
    *row = text[0] - '0';
    *rest = text.substr(equals + 1);
    return true;
}

bool ReadPosition(const std::string& text, int* position) {
    // Three digits at most keep the value below 1000, so it cannot overflow; "007" is accepted as
    // 7.
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return false;
    *position = value;
    return true;
}

}  // namespace

bool ParseSettingsAction(SettingsAction::Kind kind, const std::string& text, SettingsAction* action,
                         std::string* error) {
    // Filled in here and copied out only at the end, so the caller's action is unchanged on
    // failure.
    SettingsAction parsed;
    parsed.kind = kind;
    parsed.what = text;
    std::string rest;
    switch (kind) {
    case SettingsAction::Drag:
        if (!ReadRow(text, &parsed.row, &rest) || !ReadPosition(rest, &parsed.position)) {
            *error = "--drag " + text + ": give N=POS, a slider 1 to 4 and a position 0 to 100";
            return false;
        }
        break;
    case SettingsAction::Key: {
        // A bad slider number gives end() just like an unknown key name, so both share one
        // message.
        auto key = ReadRow(text, &parsed.row, &rest) ? kKeys.find(Lower(rest)) : kKeys.end();
        if (key == kKeys.end()) {
            *error = "--key " + text +
                     ": give N=KEY, a slider 1 to 4 and one of Left, Right, Up, Down, PageUp, "
                     "PageDown, Home, End";
            return false;
        }
        parsed.key = key->second;
        break;
    }
    case SettingsAction::Click:
        if (Lower(text) != "lock" && Lower(text) != "help") {
            *error = "--click " + text + ": give lock or help";
            return false;
        }
        // Replaces the text as typed, so "HELP" is stored as "help".
        parsed.what = Lower(text);
        break;
    }
    *action = parsed;
    return true;
}

}  // namespace fxhost
