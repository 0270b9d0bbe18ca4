// The module's process-wide identity.
#include "support/module_instance.h"

// Holds one instance handle, which stays null until SetModuleInstance stores one.
static HINSTANCE g_moduleInstance;

HINSTANCE ModuleInstance(void) { return g_moduleInstance; }

void SetModuleInstance(HINSTANCE instance) { g_moduleInstance = instance; }
