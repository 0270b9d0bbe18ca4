// The registry for tests: what it holds, emptying it, and its REGEDIT4 export.
//
// Paths are below a root (HKEY_LOCAL_MACHINE, ...), backslash-separated and
// without regard to case, as the API takes them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win32/driver.h"

namespace win32::testkit {

// A value as the driver reads it: its name, type and exact bytes.
using RegistryValue = driver::RegistryValue;

bool RegistryKeyExists(HKEY root, const std::string& path);
// The subkeys' names in the registry's order; empty when the key does not exist.
std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& path);
// The key's values in the order they were first set; empty when it does not exist.
std::vector<RegistryValue> RegistryValues(HKEY root, const std::string& path);
// One value, or nullopt when the key or the value does not exist.
std::optional<RegistryValue> RegistryValueOf(HKEY root, const std::string& path, const std::string& name);
// Key handles open now, to prove that code closed what it opened.
size_t OpenRegistryKeys();
// Empties the whole registry; keys still open act as deleted.
void ClearRegistry();

// The whole registry as the text of a REGEDIT4 file that the system's
// registry editor imports: "REGEDIT4", a blank line, then for every key
// below the roots (and a root that holds values) its "[ROOT\path]" line,
// its values and a blank line; CRLF line ends. Strings are written up to
// their first zero byte, or as hex(1) when they hold a line break; DWORDs as
// dword:0000002a; binary as hex:01,02; other types as hex(type):.
std::string ExportRegistry();
// Writes that text to a file; false when the file cannot be written.
bool ExportRegistryFile(const std::string& fileName);

}  // namespace win32::testkit
