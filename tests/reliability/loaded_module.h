// The built module as a host holds it: loaded once with LoadLibraryA, its
// entry points found by name.
#pragma once

#include <gtest/gtest.h>

#include "kit/module_under_test.h"
#include "records/fx_exports.h"

namespace reliability {

struct LoadedModule {
    HMODULE handle = nullptr;
    decltype(&FXBeginEffect) begin = nullptr;
    decltype(&FXApplyEffect) apply = nullptr;
    decltype(&FXEndEffect) end = nullptr;
    decltype(&FXBeginParms) beginParms = nullptr;
    decltype(&FXGetParms) getParms = nullptr;
    decltype(&FXEndParms) endParms = nullptr;
    decltype(&DllRegisterServer) registerServer = nullptr;

    // Loads the module; false (handle null) when it cannot be loaded or lacks an export.
    bool Load() {
        handle = LoadLibraryA(BuiltModulePath());
        if (!handle) return false;
        begin = reinterpret_cast<decltype(begin)>(GetProcAddress(handle, "FXBeginEffect"));
        apply = reinterpret_cast<decltype(apply)>(GetProcAddress(handle, "FXApplyEffect"));
        end = reinterpret_cast<decltype(end)>(GetProcAddress(handle, "FXEndEffect"));
        beginParms = reinterpret_cast<decltype(beginParms)>(GetProcAddress(handle, "FXBeginParms"));
        getParms = reinterpret_cast<decltype(getParms)>(GetProcAddress(handle, "FXGetParms"));
        endParms = reinterpret_cast<decltype(endParms)>(GetProcAddress(handle, "FXEndParms"));
        registerServer = reinterpret_cast<decltype(registerServer)>(GetProcAddress(handle, "DllRegisterServer"));
        return begin && apply && end && beginParms && getParms && endParms && registerServer;
    }
    void Free() {
        if (handle) FreeLibrary(handle);
        handle = nullptr;
    }
};

}  // namespace reliability
