// The host window of fxhost settings, the module's panel inside it, and the
// mouse and keys that act on the panel's controls.
#include "settings_session.h"

#include <commctrl.h>

#include <cstdio>

#include "exit_codes.h"
#include "image_file.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"
#include "settings_command.h"
#include "settings_system.h"

namespace fxhost {

namespace {

namespace sys = settings_system;

const char kHostClass[] = "fxhostwindow";
// Large enough for the panel at any face the host gives it; the window is
// fitted to the panel once it exists.
const int kHostStartSize = 400;

std::string ImagesOf(FRMDATATYPE dataType) { return std::string(images::DataTypeName(dataType)) + " images"; }

LRESULT SliderPosition(HWND slider) { return SendMessageA(slider, TBM_GETPOS, 0, 0); }

// Drags the thumb to the position. A short slider has fewer pixels than
// positions; the last steps are then taken with the arrow keys, as a user
// would finish the job.
void Drag(HWND slider, int position) {
    POINT from = sys::ThumbCenter(slider);
    POINT to = sys::PointForPosition(slider, position);
    sys::MouseDown(slider, from.x, from.y);
    sys::MouseMove(slider, to.x, to.y);
    sys::MouseUp(slider, to.x, to.y);
    sys::ForgetLastClick();
    for (int step = 0; step < 100 && SliderPosition(slider) != position; ++step) {
        SetFocus(slider);
        sys::PressKey(SliderPosition(slider) < position ? VK_RIGHT : VK_LEFT);
    }
}

}  // namespace

SettingsSession::~SettingsSession() {
    if (begun_) module_.endParms(&record_);
    if (host_ != nullptr) DestroyWindow(host_);
    UnregisterClassA(kHostClass, GetModuleHandleA(nullptr));
}

int SettingsSession::LoadModule(const std::string& plugin, std::string* error) {
    if (!module_.Load(PluginPath(plugin), error)) return kExitModule;
    if (!module_.HasSettingsPhase()) {
        *error = "the module has no settings phase (FXBeginParms, FXGetParms, FXEndParms)";
        return kExitModule;
    }
    return kExitOk;
}

int SettingsSession::BeginPanel(FRMDATATYPE dataType, const char* params, std::string* error) {
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    // The display's face colour shows wherever the panel leaves its
    // background to the host.
    hostClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    hostClass.lpszClassName = kHostClass;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&hostClass);
    host_ = CreateWindowExA(settings_system::kHostWindowExStyle, kHostClass, "fxhost settings", WS_POPUP | WS_VISIBLE,
                            0, 0, kHostStartSize, kHostStartSize, nullptr, nullptr, hostClass.hInstance, nullptr);
    if (host_ == nullptr) {
        *error = "cannot create the host window (error " + std::to_string(GetLastError()) + ")";
        return kExitModule;
    }
    record_.parentWindow = host_;
    record_.dataType = dataType;
    std::snprintf(record_.fontFace, sizeof record_.fontFace, "%s", kSettingsFontFace);
    record_.fontSize = kSettingsFontPoints;
    begun_ = true;
    if (!module_.beginParms(&record_, params)) {
        *error = "the module did not open its settings panel";
        return kExitModule;
    }
    panel_ = GetWindow(host_, GW_CHILD);
    RECT panelRect{};
    GetWindowRect(panel_, &panelRect);
    SetWindowPos(host_, nullptr, 0, 0, panelRect.right - panelRect.left, panelRect.bottom - panelRect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return kExitOk;
}

// The control an action works on, when the panel shows it enabled.
HWND SettingsSession::Target(const SettingsAction& a, std::string* error) const {
    int id = a.kind == SettingsAction::Click ? (a.what == "lock" ? IDC_LOCK : IDC_TITLE) : kPanelRows[a.row - 1].slider;
    HWND control = GetDlgItem(panel_, id);
    const std::string name = a.kind != SettingsAction::Click ? "slider " + std::to_string(a.row)
                             : a.what == "lock"              ? std::string("the lock box")
                                                             : std::string("the title button");
    const FRMDATATYPE dataType = record_.dataType;
    if (control == nullptr || !IsWindowVisible(control)) {
        *error = name + " is not shown for " + ImagesOf(dataType);
        return nullptr;
    }
    if (!IsWindowEnabled(control)) {
        *error = name + " is disabled for " + ImagesOf(dataType);
        return nullptr;
    }
    return control;
}

int SettingsSession::Act(const SettingsAction& a, std::string* error) {
    HWND control = Target(a, error);
    if (control == nullptr) return kExitUsage;
    switch (a.kind) {
    case SettingsAction::Drag: Drag(control, a.position); break;
    case SettingsAction::Key:
        SetFocus(control);
        sys::PressKey(a.key);
        break;
    case SettingsAction::Click:
        sys::Click(control);
        sys::ForgetLastClick();
        break;
    }
    return kExitOk;
}

}  // namespace fxhost
