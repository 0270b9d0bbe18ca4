// What the module knows about itself in the process: its instance handle,
// through which every resource is loaded.
#pragma once

#include <windows.h>

// The module's instance handle; null before the module is attached.
HINSTANCE ModuleInstance(void);

// Records the instance handle. DllMain calls it at attach; unit tests that
// link the module's code statically call it with their own instance.
void SetModuleInstance(HINSTANCE instance);
