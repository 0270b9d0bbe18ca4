// How the module reaches the Win32 layer on systems without native DLLs.
//
// When the shared object is opened, this static constructor announces the
// module's DllMain and its embedded compiled resources to the layer, and
// LoadLibraryA ties them to the module handle it returns; the destructor
// withdraws them when the object is unloaded. Nothing here is exported.
#include <windows.h>

#include "resources/embedded_resources.h"

// The module's entry point, with its lifecycle (module_lifecycle.cpp).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

struct Announcement {
    Announcement() { Win32AnnounceModule(DllMain, fx_resources_begin, EmbeddedResourcesSize()); }
    ~Announcement() { Win32WithdrawModule(fx_resources_begin); }
};

const Announcement announcement;

}  // namespace
