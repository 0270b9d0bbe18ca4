// The module's life in the process: what happens when it is loaded and unloaded.
#include <windows.h>

#include "support/module_instance.h"
#include "plugin/settings_phase.h"
#include "support/code_page.h"

// On Windows the DLL entry point; elsewhere the layer calls it from
// LoadLibraryA and FreeLibrary. Attach always succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        SetModuleInstance(instance);
        CaptureCodePage();
        RegisterPanelDialogClass();
        break;
    case DLL_PROCESS_DETACH: UnregisterPanelDialogClass(); break;
    }
    return TRUE;
}
