// fxhost settings: the display's pixels per inch, the panel in its session,
// the actions in order, then what the panel says and shows.
#include "settings_command.h"

#include <cstdio>
#include <vector>

#include "commands.h"
#include "exit_codes.h"

#include "settings_picture.h"
#include "settings_session.h"
#include "settings_system.h"

namespace fxhost {

const char* const kSettingsFontFace = "MS Sans Serif";

namespace {

namespace sys = settings_system;

// Every action in order; then, when a picture of the help box is asked for
// and none was shown, a click on the title button, which shows it. The
// boxes shown meanwhile are recorded in 'boxes'.
int RunActions(const SettingsOptions& o, SettingsSession* session, std::vector<sys::ShownBox>* boxes,
               std::string* error) {
    sys::StartRecordingBoxes();
    int code = kExitOk;
    for (const SettingsAction& action : o.actions)
        if ((code = session->Act(action, error)) != kExitOk) break;
    *boxes = sys::StopRecordingBoxes();
    if (code != kExitOk || o.helpBox.empty() || !boxes->empty()) return code;
    SettingsAction help;
    help.kind = SettingsAction::Click;
    help.what = "help";
    sys::StartRecordingBoxes();
    code = session->Act(help, error);
    *boxes = sys::StopRecordingBoxes();
    return code;
}

// The parameter string, then the caption and text of every help box shown.
void PrintResults(SettingsSession* session, const std::vector<sys::ShownBox>& boxes) {
    std::printf("%s\n", session->Params().c_str());
    for (const sys::ShownBox& box : boxes) std::printf("\n[%s]\n%s\n", box.caption.c_str(), box.text.c_str());
    std::fflush(stdout);
}

// The pictures asked for: the host window with the panel, the last help box.
int WritePictures(const SettingsOptions& o, const SettingsSession& session, std::vector<sys::ShownBox>* boxes,
                  std::string* error) {
    if (!o.png.empty() && !WriteWindowPicture(session.Host(), o.png, error)) return kExitWriteFailed;
    if (o.helpBox.empty()) return kExitOk;
    if (boxes->empty()) {
        *error = "the panel showed no help box";
        return kExitModule;
    }
    if (!WriteHelpBoxPicture(&boxes->back(), o.helpBox, error)) return kExitWriteFailed;
    return kExitOk;
}

}  // namespace

int RunSettings(const SettingsOptions& o) {
    // Fonts, dialog units and the panel follow the display's pixels per
    // inch, so it is set before anything is made.
    if (!sys::SetDpi(o.dpi)) {
        Complain("--dpi " + std::to_string(o.dpi) + ": " + sys::DpiChoices());
        return kExitUsage;
    }
    SettingsSession session;
    std::string error;
    std::vector<sys::ShownBox> boxes;
    int code = session.LoadModule(o.plugin, &error);
    if (code == kExitOk) code = session.BeginPanel(o.dataType, o.hasParams ? o.params.c_str() : nullptr, &error);
    if (code == kExitOk) code = RunActions(o, &session, &boxes, &error);
    if (code == kExitOk) {
        PrintResults(&session, boxes);
        code = WritePictures(o, session, &boxes, &error);
    }
    if (code != kExitOk) Complain(error);
    return code;
}

}  // namespace fxhost
