// The effect module as a host loads it: LoadLibraryA, then the nine exports
// by name. The same code runs against the system on Windows and against our
// layer elsewhere.
#pragma once

#include <string>

#include "records/fx_exports.h"

namespace fxhost {

struct EffectModule {
    HMODULE handle = nullptr;
    std::string path;
    decltype(&FXQuery) query = nullptr;
    decltype(&FXBeginEffect) beginEffect = nullptr;
    decltype(&FXApplyEffect) applyEffect = nullptr;
    decltype(&FXEndEffect) endEffect = nullptr;
    decltype(&FXBeginParms) beginParms = nullptr;
    decltype(&FXGetParms) getParms = nullptr;
    decltype(&FXEndParms) endParms = nullptr;
    decltype(&DlgProc) dlgProc = nullptr;
    decltype(&DllRegisterServer) registerServer = nullptr;

    EffectModule() = default;
    EffectModule(const EffectModule&) = delete;
    EffectModule& operator=(const EffectModule&) = delete;
    ~EffectModule() { Unload(); }

    // Loads the module at 'path'. False with 'error' set when it cannot be
    // loaded or lacks one of the run phase's four entry points.
    bool Load(const std::string& path, std::string* error);
    // Frees the module; safe to call twice.
    void Unload();
    // Text of string resource 'id', or empty when the module has none.
    std::string String(unsigned id) const;
    // Whether the settings phase's three entry points are all there.
    bool HasSettingsPhase() const { return beginParms && getParms && endParms; }
    // The module's parameter string for 'record' (FXGetParms). The text is a
    // block of the module's allocator that becomes the host's: it is copied
    // and freed here, the one place the host takes it. Empty when the module
    // has no FXGetParms or gives no string.
    std::string TakeParams(ParmsRecord* record) const;
};

// The module at 'plugin' as the command line names it: empty for the one
// beside the tool (DefaultModulePath).
std::string PluginPath(const std::string& plugin);

// The module built beside the tool: the tool's own folder (from
// /proc/self/exe, or the executable's file name on Windows) plus the module's
// file name for this system.
std::string DefaultModulePath();

// The module's default parameter string: FXGetParms when it gives one for a
// record without parameters, else string IDS_PARAMS_FORMAT formatted with
// 1 50 50 50 50.
// Empty when neither is available.
std::string DefaultParameters(const EffectModule& module);

}  // namespace fxhost
