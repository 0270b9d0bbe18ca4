// fxhost settings: the module's settings phase from the command line, without
// a screen. A plain host window receives the module's panel; scripted user
// actions move its sliders and press its buttons through the window layer's
// driver; the resulting parameter string is printed for `fxhost apply`.
#pragma once

#include <string>
#include <vector>

#include "kelfrm40/frame.h"
#include "settings_action.h"

namespace fxhost {

struct SettingsOptions {
    FRMDATATYPE dataType = FRM_DATATYPE_RGB;  // the image the panel is shown for
    bool hasParams = false;
    std::string params;  // used when hasParams
    std::vector<SettingsAction> actions;
    std::string png;      // empty: no picture
    std::string helpBox;  // empty: no picture of the help box
    int dpi = 96;         // the display's logical pixels per inch: 96, 120 or 144
    std::string plugin;   // empty: the module beside the tool
};

// The face and size the host gives the panel: the classic dialog face,
// which the layer draws with the installed face metric-compatible with it.
extern const char* const kSettingsFontFace;
constexpr int kSettingsFontPoints = 8;

// Opens the panel for the data type with the parameters (none: the module's
// defaults), runs the actions, prints the parameter string on standard
// output, then the text of every help box shown, and writes the picture of
// the host window with the panel when asked. Returns the exit code:
// kExitUsage for an action on a control that the panel does not show or has
// disabled or a display other than 96, 120 or 144 dpi, kExitModule when the
// module cannot be loaded, lacks the settings entry points or opens no
// panel, kExitWriteFailed when the picture cannot be written. On Windows,
// where there is no headless input, it is refused with kExitUsage.
int RunSettings(const SettingsOptions& options);

}  // namespace fxhost
