// The layer's record of loaded modules.
//
// An HINSTANCE is the address of a Module record that the registry owns. Every
// function that takes an HINSTANCE looks it up first, under the registry's
// lock, so a stale or made-up handle is refused rather than followed.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/kernel/resources.h"

namespace win32 {

struct Module {
    std::string fileName;                  // full path
    void* library = nullptr;               // dlopen handle; null for a registered static module
    DLLMAIN_PROC dllMain = nullptr;        // null when the module announced none
    unsigned loads = 0;                    // LoadLibraryA calls not yet freed
    std::vector<ResourceEntry> resources;  // points into the module's own image
};

// The registry's lock. Recursive, because DllMain may load other modules.
std::recursive_mutex& ModulesMutex();

// The module of that handle, or null; the caller holds ModulesMutex().
const Module* LockedFindModule(HINSTANCE instance);

// The dynamic linker's message for the last LoadLibraryA on this thread that
// could not open its file; empty after one that could.
const char* LastLoaderMessage();

// Registers a module that is already in memory (the test kit's static
// modules). Null when the resources are malformed.
HINSTANCE RegisterModule(const char* fileName, const void* resources, size_t size);

}  // namespace win32
