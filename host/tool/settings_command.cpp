// fxhost settings: the display's pixels per inch, the panel in its session,
// the actions in order, then what the panel says and shows.
#include "settings_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_codes.h"

#ifndef _WIN32
#include "settings_picture.h"
#include "settings_session.h"
#include "win32/driver.h"
#include "win32/live.h"
#endif

namespace fxhost {

const char* const kSettingsFontFace = "MS Sans Serif";

#ifdef _WIN32

int RunSettings(const SettingsOptions&) {
    Complain("settings needs the headless window layer and runs only on the systems that use it");
    return kExitUsage;
}

#else

namespace {

// The message boxes shown while the recorder lives, through the layer's
// message-box hook, each answered with its first button as a user who only
// reads them would.
struct ShownBox {
    std::string caption;
    std::string text;
};

struct BoxRecorder {
    std::vector<ShownBox> boxes;

    BoxRecorder() { win32::live::SetMessageBoxHandler(&Record, this); }
    ~BoxRecorder() { win32::live::SetMessageBoxHandler(nullptr, nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    static int Record(void* context, HWND, const char* text, const char* caption, UINT flags) {
        static_cast<BoxRecorder*>(context)->boxes.push_back({caption, text});
        return win32::live::FirstButtonAnswer(flags);
    }
};

// Every action in order; then, when a picture of the help box is asked for
// and none was shown, a click on the title button, which shows it.
int RunActions(const SettingsOptions& o, SettingsSession* session, const BoxRecorder& shown, std::string* error) {
    for (const SettingsAction& action : o.actions)
        if (int code = session->Act(action, error)) return code;
    if (o.helpBox.empty() || !shown.boxes.empty()) return kExitOk;
    SettingsAction help;
    help.kind = SettingsAction::Click;
    help.what = "help";
    return session->Act(help, error);
}

// The parameter string, then the caption and text of every help box shown.
void PrintResults(SettingsSession* session, const BoxRecorder& shown) {
    std::printf("%s\n", session->Params().c_str());
    for (const ShownBox& box : shown.boxes) std::printf("\n[%s]\n%s\n", box.caption.c_str(), box.text.c_str());
    std::fflush(stdout);
}

// The pictures asked for: the host window with the panel, the last help box.
int WritePictures(const SettingsOptions& o, const SettingsSession& session, const BoxRecorder& shown,
                  std::string* error) {
    if (!o.png.empty() && !WriteWindowPicture(session.Host(), o.png, error)) return kExitWriteFailed;
    if (o.helpBox.empty()) return kExitOk;
    const std::vector<ShownBox>& boxes = shown.boxes;
    if (boxes.empty()) {
        *error = "the panel showed no help box";
        return kExitModule;
    }
    if (!WriteHelpBoxPicture(boxes.back().caption, boxes.back().text, o.helpBox, error)) return kExitWriteFailed;
    return kExitOk;
}

}  // namespace

int RunSettings(const SettingsOptions& o) {
    // Fonts, dialog units and the panel follow the display's pixels per
    // inch, so it is set before anything is made.
    if (!win32::driver::SetLogicalDpi(o.dpi)) {
        Complain("--dpi " + std::to_string(o.dpi) + ": give 96, 120 or 144");
        return kExitUsage;
    }
    BoxRecorder shown;
    SettingsSession session;
    std::string error;
    int code = session.LoadModule(o.plugin, &error);
    if (code == kExitOk) {
        shown.boxes.clear();
        code = session.BeginPanel(o.dataType, o.hasParams ? o.params.c_str() : nullptr, &error);
    }
    if (code == kExitOk) code = RunActions(o, &session, shown, &error);
    if (code == kExitOk) {
        PrintResults(&session, shown);
        code = WritePictures(o, session, shown, &error);
    }
    if (code != kExitOk) Complain(error);
    return code;
}

#endif

}  // namespace fxhost
