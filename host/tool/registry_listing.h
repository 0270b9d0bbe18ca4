// How fxhost register shows a registry value, the same on every system: the
// type's name and the data as text. Neither function can fail.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fxhost {

// "REG_SZ", "REG_DWORD", "REG_BINARY", or "type N" for any other type.
std::string RegistryTypeName(DWORD type);

// The bytes as two hex digits each, separated by commas ("01,ff").
std::string RegistryHex(const std::vector<BYTE>& bytes);

// A string up to its first zero byte; any other type as RegistryHex.
std::string ListedRegistryData(DWORD type, const std::vector<BYTE>& data);

}  // namespace fxhost
