// Loading the module and reading what it says about itself.
#include "effect_module.h"

#include <cstring>
#include <vector>

#include "resources/resource_ids.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fxhost {

namespace {

// GetProcAddress gives every export one type; through void (*)() it becomes
// the entry point's own.
template <typename T>
void Find(HMODULE handle, const char* name, T* entry) {
    *entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// Formats a string resource holding "%d" fields (and "%%") with 'values'.
std::string FormatNumbers(const std::string& pattern, const std::vector<int>& values) {
    // Fields take the values in order: "%d %d%%" with 1 and 50 gives "1 50%".
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            // A field beyond the last value prints 0, and values left over are ignored.
            out += std::to_string(next < values.size() ? values[next] : 0);
            ++next;
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            // A '%' before any other character, or at the very end, is copied as it stands.
            out += pattern[i];
        }
    }
    return out;
}

// Why LoadLibraryA failed, in words.
std::string LoadFailure(DWORD code) {
    switch (code) {
    case ERROR_MOD_NOT_FOUND: return "not found, or a library it needs is missing";
    case ERROR_BAD_EXE_FORMAT: return "not a valid module";
    case ERROR_DLL_INIT_FAILED: return "its initialisation failed";
    default: return "error " + std::to_string(code);
    }
}

}  // namespace

bool EffectModule::Load(const std::string& modulePath, std::string* error) {
    // Releases a module loaded earlier, so that an object can be loaded again without leaking its
    // handle or keeping its entry points.
    Unload();
    path = modulePath;
    handle = LoadLibraryA(modulePath.c_str());
    if (handle == nullptr) {
        *error = "cannot load the module '" + modulePath + "': " + LoadFailure(GetLastError());
        return false;
    }
    // An export that is not found leaves its pointer null; nothing is reported until the check
    // below.
    Find(handle, "FXQuery", &query);
    Find(handle, "FXBeginEffect", &beginEffect);
    Find(handle, "FXApplyEffect", &applyEffect);
    Find(handle, "FXEndEffect", &endEffect);
    Find(handle, "FXBeginParms", &beginParms);
    Find(handle, "FXGetParms", &getParms);
    Find(handle, "FXEndParms", &endParms);
    Find(handle, "DlgProc", &dlgProc);
    Find(handle, "DllRegisterServer", &registerServer);
    // Only these three are required. The others may stay null, so code that calls one has to test
    // it first, as RunInfo does with query.
    if (beginEffect == nullptr || applyEffect == nullptr || endEffect == nullptr) {
        *error = "the module '" + modulePath + "' lacks the run phase's entry points";
        // Unload leaves path as it was; the handle and all entry points are null again.
        Unload();
        return false;
    }
    return true;
}

// The entry points lie inside the library, so they are cleared along with the handle; a call
// through one after FreeLibrary would jump into unmapped code. The null handle is what makes a
// second call do nothing.
void EffectModule::Unload() {
    if (handle != nullptr) FreeLibrary(handle);
    handle = nullptr;
    query = nullptr;
    beginEffect = nullptr;
    applyEffect = nullptr;
    endEffect = nullptr;
    beginParms = nullptr;
    getParms = nullptr;
    endParms = nullptr;
    dlgProc = nullptr;
    registerServer = nullptr;
}

std::string EffectModule::String(unsigned id) const {
    if (handle == nullptr) return {};
    char buffer[1024];
    // LoadStringA returns the number of characters copied without the terminator, and 0 when there
    // is no such string. A text longer than 1023 characters is cut to fit the buffer.
    int length = LoadStringA(static_cast<HINSTANCE>(handle), id, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string EffectModule::TakeParams(ParmsRecord* record) const {
    if (getParms == nullptr) return {};
    char* text = getParms(record);
    if (text == nullptr) return {};
    // The copy has to be made before the block is freed, since text points into it.
    std::string params = text;
    // GlobalFree wants the handle, not the pointer, so the handle is looked up from the text's
    // address. When none is found, nothing is freed.
    HGLOBAL block = GlobalHandle(text);
    if (block != nullptr) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return params;
}

std::string DefaultModulePath() {
    std::string self;
#ifdef _WIN32
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    self.assign(buffer, length);
    const char* moduleName = "threshold.dll";
#else
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so the returned length alone marks the end of the path. On
    // failure self stays empty and the "./" case below applies.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) self.assign(buffer.data(), static_cast<std::size_t>(length));
    const char* moduleName = "libthreshold.so";
#endif
    // Beside the program, joined with the separator the system named it with.
    std::size_t slash = self.find_last_of("/\\");
    // With no separator the module is looked for in the current folder. Otherwise the separator is
    // kept: "/opt/fx/fxhost" becomes "/opt/fx/libthreshold.so".
    if (slash == std::string::npos) return std::string("./") + moduleName;
    return self.substr(0, slash + 1) + moduleName;
}

std::string PluginPath(const std::string& plugin) { return plugin.empty() ? DefaultModulePath() : plugin; }

std::string DefaultParameters(const EffectModule& module) {
    ParmsRecord record{};
    // The module's own answer comes first; the string resource is read only when TakeParams gives
    // nothing.
    if (std::string params = module.TakeParams(&record); !params.empty()) return params;
    std::string pattern = module.String(IDS_PARAMS_FORMAT);
    if (pattern.empty()) return {};
    // The order is that of the parameter string: locked, then levels 1 to 4.
    return FormatNumbers(pattern, {1, 50, 50, 50, 50});
}

}  // namespace fxhost
