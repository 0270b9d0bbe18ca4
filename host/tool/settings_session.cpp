// The host window of fxhost settings, the module's panel inside it, and the
// mouse and keys that act on the panel's controls.
#include "settings_session.h"

#ifndef _WIN32

#include <commctrl.h>

#include <cstdio>

#include "exit_codes.h"
#include "image_file.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"
#include "settings_command.h"
#include "win32/driver.h"

namespace fxhost {

namespace {

namespace driver = win32::driver;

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
    POINT from = driver::ThumbCenter(slider);
    POINT to = driver::PointForPosition(slider, position);
    driver::MouseDown(slider, from.x, from.y);
    driver::MouseMove(slider, to.x, to.y);
    driver::MouseUp(slider, to.x, to.y);
    driver::ForgetLastClick();
    for (int step = 0; step < 100 && SliderPosition(slider) != position; ++step) {
        SetFocus(slider);
        driver::PressKey(SliderPosition(slider) < position ? VK_RIGHT : VK_LEFT);
    }
}

}  // namespace

SettingsSession::~SettingsSession() {
    if (begun_) module_.endParms(&record_);
    if (host_ != nullptr) DestroyWindow(host_);
    UnregisterClassA(kHostClass, nullptr);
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
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    host_ = CreateWindowExA(0, kHostClass, "fxhost settings", WS_POPUP | WS_VISIBLE, 0, 0, kHostStartSize,
                            kHostStartSize, nullptr, nullptr, nullptr, nullptr);
    if (host_ == nullptr) {
        *error = "cannot create the host window";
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
    std::string name = "slider ";
    if (a.kind == SettingsAction::Click)
        name = a.what == "lock" ? "the lock box" : "the title button";
    else
        name += std::to_string(a.row);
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
        driver::PressKey(a.key);
        break;
    case SettingsAction::Click:
        driver::Click(control);
        driver::ForgetLastClick();
        break;
    }
    return kExitOk;
}

}  // namespace fxhost

#endif
