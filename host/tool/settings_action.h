// The scripted user actions of fxhost settings and the grammar they are
// written in on the command line: "N=POS" (--drag), "N=KEY" (--key) and
// "lock" or "help" (--click).
#pragma once

#include <string>

namespace fxhost {

// One scripted user action, run in command-line order.
struct SettingsAction {
    enum Kind { Drag, Key, Click };
    Kind kind = Drag;
    int row = 0;       // Drag, Key: slider 1 to 4
    int position = 0;  // Drag: 0 to 100
    unsigned key = 0;  // Key: a virtual key code
    std::string what;  // Click: "lock" or "help"; every kind: the text as given, for messages
};

// Reads "N=POS" (--drag), "N=KEY" (--key: Left, Right, Up, Down, PageUp,
// PageDown, Home, End, in any case) or "lock" / "help" (--click). Returns
// false with 'error' set for anything else: a slider outside 1 to 4, a
// position outside 0 to 100, an unknown key or button.
bool ParseSettingsAction(SettingsAction::Kind kind, const std::string& text, SettingsAction* action,
                         std::string* error);

}  // namespace fxhost
