// The settings phase of fxhost settings, without a screen: a plain host
// window, the module's panel inside it, and scripted user actions on the
// panel's controls (settings_system.h). The window, its class and the phase
// are closed in one place, the destructor.
#pragma once

#include <windows.h>

#include <string>

#include "effect_module.h"
#include "settings_action.h"

namespace fxhost {

class SettingsSession {
public:
    SettingsSession() = default;
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;
    ~SettingsSession();

    // Loads the module ('plugin', empty: the one beside the tool). Returns
    // kExitOk, or kExitModule with 'error' set when it cannot be loaded or
    // has no settings phase.
    int LoadModule(const std::string& plugin, std::string* error);
    // Opens the host window and begins the settings phase in it for an
    // image of 'dataType', from 'params' (null: the module's defaults), then
    // fits the window to the panel. Returns kExitOk, or kExitModule with
    // 'error' set when the window cannot be made or no panel opens.
    int BeginPanel(FRMDATATYPE dataType, const char* params, std::string* error);
    // Runs one action on the panel as a user would. Returns kExitOk, or
    // kExitUsage with 'error' set when the panel does not show the control
    // or has disabled it.
    int Act(const SettingsAction& action, std::string* error);
    // The panel's parameter string now.
    std::string Params() { return module_.TakeParams(&record_); }
    // The host window that holds the panel.
    HWND Host() const { return host_; }

private:
    HWND Target(const SettingsAction& action, std::string* error) const;

    EffectModule module_;
    HWND host_ = nullptr;
    HWND panel_ = nullptr;
    ParmsRecord record_{};
    bool begun_ = false;
};

}  // namespace fxhost
