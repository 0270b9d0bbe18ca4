// fxhost settings: the display's pixels per inch, the panel in its session,
// the actions in order, then what the panel says and shows.
#include "settings_command.h"

#include <cstdio>
#include <vector>

#include "commands.h"
#include "exit_codes.h"

#ifndef _WIN32
#include "platform/win32/testkit/display.h"
#include "platform/win32/testkit/message_boxes.h"
#include "settings_picture.h"
#include "settings_session.h"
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

namespace kit = win32::testkit;

// Every action in order; then, when a picture of the help box is asked for
// and none was shown, a click on the title button, which shows it.
int RunActions(const SettingsOptions& o, SettingsSession* session, std::string* error) {
    for (const SettingsAction& action : o.actions)
        if (int code = session->Act(action, error)) return code;
    if (o.helpBox.empty() || !kit::MessageBoxes().empty()) return kExitOk;
    SettingsAction help;
    help.kind = SettingsAction::Click;
    help.what = "help";
    return session->Act(help, error);
}

// The parameter string, then the caption and text of every help box shown.
void PrintResults(SettingsSession* session) {
    std::printf("%s\n", session->Params().c_str());
    for (const kit::MessageBoxRecord& box : kit::MessageBoxes())
        std::printf("\n[%s]\n%s\n", box.caption.c_str(), box.text.c_str());
    std::fflush(stdout);
}

// The pictures asked for: the host window with the panel, the last help box.
int WritePictures(const SettingsOptions& o, const SettingsSession& session, std::string* error) {
    if (!o.png.empty() && !WriteWindowPicture(session.Host(), o.png, error)) return kExitWriteFailed;
    if (o.helpBox.empty()) return kExitOk;
    std::vector<kit::MessageBoxRecord> boxes = kit::MessageBoxes();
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
    if (!kit::SetLogicalDpi(o.dpi)) {
        Complain("--dpi " + std::to_string(o.dpi) + ": give 96, 120 or 144");
        return kExitUsage;
    }
    SettingsSession session;
    std::string error;
    int code = session.LoadModule(o.plugin, &error);
    if (code == kExitOk) {
        kit::ClearMessageBoxes();
        code = session.BeginPanel(o.dataType, o.hasParams ? o.params.c_str() : nullptr, &error);
    }
    if (code == kExitOk) code = RunActions(o, &session, &error);
    if (code == kExitOk) {
        PrintResults(&session);
        code = WritePictures(o, session, &error);
    }
    if (code != kExitOk) Complain(error);
    return code;
}

#endif

}  // namespace fxhost
