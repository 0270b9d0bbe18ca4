// fxhost register: enters the module in the host's effect list by calling
// its DllRegisterServer, and shows what that wrote.
#pragma once

#include <string>

namespace fxhost {

// Loads the module ('plugin', empty: the one beside the tool) and calls its
// DllRegisterServer. Without 'regFile' it prints every registry value the
// call created or changed, one per line: key, value name, type and data,
// separated by tabs. With 'regFile' it writes the registry as a REGEDIT4
// file instead, which the system's registry editor imports: over the layer
// the whole in-memory registry, on Windows the keys the call wrote, read
// back from the system registry. Returns the exit code: kExitModule when the
// module cannot be loaded or lacks the entry point, kExitWriteFailed when the
// registry or the file cannot be written.
int RunRegister(const std::string& plugin, const std::string& regFile);

}  // namespace fxhost
