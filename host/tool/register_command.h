// fxhost register: enters the module in the host's effect list by calling
// its DllRegisterServer, and shows what that wrote.
#pragma once

#include <string>

namespace fxhost {

// Loads the module ('plugin', empty: the one beside the tool) and calls its
// DllRegisterServer. Without 'regFile' it prints every registry value the
// call created or changed, one per line: key, value name, type and data,
// separated by tabs. With 'regFile' it writes the registry as a REGEDIT4
// file instead, which the system's registry editor imports (possible only
// over the layer's in-memory registry, not on Windows). Returns the exit
// code: kExitModule when the module cannot be loaded or lacks the entry
// point, kExitWriteFailed when the file cannot be written, kExitUsage for
// --reg on Windows.
int RunRegister(const std::string& plugin, const std::string& regFile);

}  // namespace fxhost
