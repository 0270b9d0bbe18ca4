// Modules: LoadLibraryA, FreeLibrary, GetProcAddress, GetModuleFileNameA,
// GetModuleHandleA, and the announcements through which a shared object
// hands the layer its DllMain and its compiled resources.
//
// A shared object announces itself from its static constructor, which runs
// inside dlopen. Announcements are kept by the object's file name as the
// dynamic linker knows it, so LoadLibraryA can find the one belonging to the
// object it opened, even when the object was already in memory and its
// constructor ran earlier.
#include <windows.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/win32/kernel/module.h"

namespace {

struct Announcement {
    DLLMAIN_PROC dllMain;
    const void* resources;
    size_t size;
};

struct Announcements {
    std::mutex mutex;
    std::map<std::string, Announcement> byObject;
};

// Never destroyed: shared objects withdraw from their destructors at exit.
Announcements& TheAnnouncements() {
    static Announcements* announcements = new Announcements;
    return *announcements;
}

struct Registry {
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<win32::Module>> modules;
    win32::Module* program = nullptr;  // stands for the executable
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

std::string ProgramFileName() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string FullPath(const char* name) {
    char resolved[PATH_MAX];
    return realpath(name, resolved) ? std::string(resolved) : std::string(name);
}

// The module record of a handle; null (the program) gets the program's record.
win32::Module* FindLocked(Registry& registry, HINSTANCE instance) {
    if (!instance) {
        if (!registry.program) {
            auto program = std::make_unique<win32::Module>();
            program->fileName = ProgramFileName();
            registry.program = program.get();
            registry.modules.push_back(std::move(program));
        }
        return registry.program;
    }
    for (auto& module : registry.modules)
        if (reinterpret_cast<HINSTANCE>(module.get()) == instance) return module.get();
    return nullptr;
}

void Forget(Registry& registry, win32::Module* module) {
    for (auto it = registry.modules.begin(); it != registry.modules.end(); ++it) {
        if (it->get() == module) {
            registry.modules.erase(it);
            return;
        }
    }
}

// The dynamic linker's name for an opened object, as dladdr reports it.
std::string ObjectName(void* library) {
    struct link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return std::string();
    return map->l_name;
}

HINSTANCE AsInstance(win32::Module* module) { return reinterpret_cast<HINSTANCE>(module); }

// Why the last LoadLibraryA on this thread could not open its file.
thread_local std::string loaderMessage;

}  // namespace

namespace win32 {

std::recursive_mutex& ModulesMutex() { return TheRegistry().mutex; }

const Module* LockedFindModule(HINSTANCE instance) { return FindLocked(TheRegistry(), instance); }

const char* LastLoaderMessage() { return loaderMessage.c_str(); }

HINSTANCE RegisterModule(const char* fileName, const void* resources, size_t size) {
    auto module = std::make_unique<Module>();
    module->fileName = fileName ? fileName : "";
    if (resources && size) {
        auto parsed = ParseResources({static_cast<const std::byte*>(resources), size});
        if (!parsed) return nullptr;
        module->resources = std::move(*parsed);
    }
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    HINSTANCE instance = AsInstance(module.get());
    registry.modules.push_back(std::move(module));
    return instance;
}

}  // namespace win32

void Win32AnnounceModule(DLLMAIN_PROC dllMain, const void* resources, size_t resourcesSize) {
    // The object is found by an address inside it: DllMain's code, else the
    // resources (which may also live on the heap).
    const void* inside = dllMain ? reinterpret_cast<const void*>(dllMain) : resources;
    Dl_info info{};
    if (!inside || !dladdr(inside, &info) || !info.dli_fname) return;
    Announcements& announcements = TheAnnouncements();
    std::lock_guard<std::mutex> lock(announcements.mutex);
    announcements.byObject[info.dli_fname] = Announcement{dllMain, resources, resourcesSize};
}

void Win32WithdrawModule(const void* resources) {
    Announcements& announcements = TheAnnouncements();
    std::lock_guard<std::mutex> lock(announcements.mutex);
    for (auto it = announcements.byObject.begin(); it != announcements.byObject.end();) {
        if (it->second.resources == resources)
            it = announcements.byObject.erase(it);
        else
            ++it;
    }
}

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        loaderMessage = "no file name";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* message = dlerror();
        loaderMessage = message ? message : "";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    loaderMessage.clear();
    for (auto& module : registry.modules) {
        if (module->library == library) {
            ++module->loads;  // dlopen counted too; each FreeLibrary closes once
            return AsInstance(module.get());
        }
    }

    std::string objectName = ObjectName(library);
    Announcement announced{nullptr, nullptr, 0};
    {
        Announcements& announcements = TheAnnouncements();
        std::lock_guard<std::mutex> announcementsLock(announcements.mutex);
        auto found = announcements.byObject.find(objectName);
        if (found != announcements.byObject.end()) announced = found->second;
    }

    auto module = std::make_unique<win32::Module>();
    module->fileName = FullPath(objectName.empty() ? fileName : objectName.c_str());
    module->library = library;
    module->dllMain = announced.dllMain;
    module->loads = 1;
    if (announced.resources && announced.size) {
        auto parsed = win32::ParseResources({static_cast<const std::byte*>(announced.resources), announced.size});
        if (!parsed) {
            dlclose(library);
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        module->resources = std::move(*parsed);
    }
    win32::Module* record = module.get();
    registry.modules.push_back(std::move(module));

    if (record->dllMain && !record->dllMain(AsInstance(record), DLL_PROCESS_ATTACH, nullptr)) {
        // A module that refuses to attach is detached and unloaded at once.
        record->dllMain(AsInstance(record), DLL_PROCESS_DETACH, nullptr);
        Forget(registry, record);
        dlclose(library);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return AsInstance(record);
}

BOOL FreeLibrary(HMODULE instance) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    win32::Module* module = instance ? FindLocked(registry, instance) : nullptr;
    if (!module || !module->library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    void* library = module->library;
    if (--module->loads == 0) {
        if (module->dllMain) module->dllMain(instance, DLL_PROCESS_DETACH, nullptr);
        Forget(registry, module);
    }
    dlclose(library);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE instance, LPCSTR name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    win32::Module* module = FindLocked(registry, instance);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Modules that were not opened here (the program, static test modules)
    // find their functions among everything already loaded.
    void* address = dlsym(module->library ? module->library : RTLD_DEFAULT, name);
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

DWORD GetModuleFileNameA(HMODULE instance, LPSTR buffer, DWORD size) {
    std::string name;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::recursive_mutex> lock(registry.mutex);
        win32::Module* module = FindLocked(registry, instance);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        name = module->fileName;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() < size) {
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return static_cast<DWORD>(name.size());
    }
    std::memcpy(buffer, name.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HMODULE GetModuleHandleA(LPCSTR name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (!name) return AsInstance(FindLocked(registry, nullptr));
    for (auto& module : registry.modules) {
        if (module.get() == registry.program) continue;
        const std::string& full = module->fileName;
        size_t slash = full.find_last_of('/');
        std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
        if (lstrcmpiA(full.c_str(), name) == 0 || lstrcmpiA(base.c_str(), name) == 0) return AsInstance(module.get());
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
