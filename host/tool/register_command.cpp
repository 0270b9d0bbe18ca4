// fxhost register over the layer: DllRegisterServer and what it wrote
// (register_command_win32.cpp is the Windows one).
#include "register_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "commands.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "registry_listing.h"

#include "win32/driver.h"

namespace fxhost {

namespace {

// The layer's registry lives in this process only, so what the call wrote
// is the difference between two walks of it.
struct Entry {
    std::string key;
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

using Snapshot = std::map<std::pair<std::string, std::string>, std::pair<DWORD, std::vector<BYTE>>>;

const std::pair<HKEY, const char*> kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

// Every value below 'path' of 'root', keys in the registry's order and
// values in the order they were first set.
void Walk(HKEY root, const std::string& rootName, const std::string& path, std::vector<Entry>* entries) {
    std::string shown = path.empty() ? rootName : rootName + "\\" + path;
    for (const win32::driver::RegistryValue& v : win32::driver::RegistryValues(root, path))
        entries->push_back({shown, v.name, v.type, v.data});
    for (const std::string& sub : win32::driver::RegistrySubkeys(root, path))
        Walk(root, rootName, path.empty() ? sub : path + "\\" + sub, entries);
}

std::vector<Entry> AllEntries() {
    std::vector<Entry> entries;
    for (const auto& [root, name] : kRoots) Walk(root, name, "", &entries);
    return entries;
}

Snapshot Snap(const std::vector<Entry>& entries) {
    Snapshot snapshot;
    for (const Entry& e : entries) snapshot[{e.key, e.name}] = {e.type, e.data};
    return snapshot;
}

}  // namespace

int RunRegister(const std::string& plugin, const std::string& regFile) {
    EffectModule module;
    if (!LoadModule(plugin, &module)) return kExitModule;
    if (!module.registerServer) {
        Complain("the module '" + module.path + "' has no DllRegisterServer");
        return kExitModule;
    }
    Snapshot before = Snap(AllEntries());
    module.registerServer();
    if (regFile == "-") {
        const std::string text = win32::driver::ExportRegistry();
        if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return kExitOk;
        Complain(std::string("cannot write standard output: ") + std::strerror(errno));
        return kExitWriteFailed;
    }
    if (!regFile.empty()) {
        if (win32::driver::ExportRegistryFile(regFile)) return kExitOk;
        Complain("cannot write '" + regFile + "'");
        return kExitWriteFailed;
    }
    for (const Entry& e : AllEntries()) {
        auto old = before.find({e.key, e.name});
        if (old != before.end() && old->second == std::make_pair(e.type, e.data)) continue;
        std::printf("%s\t%s\t%s\t%s\n", e.key.c_str(), e.name.c_str(), RegistryTypeName(e.type).c_str(),
                    ListedRegistryData(e.type, e.data).c_str());
    }
    return kExitOk;
}

}  // namespace fxhost
