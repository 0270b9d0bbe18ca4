/*
 * Turns a registry value's type and raw bytes into text for the listing, with strings shown as
 * they are and other data as hex pairs.
 */
#include "registry_listing.h"

#include <cstdio>

namespace fxhost {

std::string RegistryTypeName(DWORD type) {
    switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_BINARY: return "REG_BINARY";
    default: return "type " + std::to_string(type);
    }
}

std::string RegistryHex(const std::vector<BYTE>& bytes) {
    std::string hex;
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The comma leads each pair but the first, so a pair needs at most three characters and
        // the zero.
        std::snprintf(pair, sizeof pair, i ? ",%02x" : "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

std::string ListedRegistryData(DWORD type, const std::vector<BYTE>& data) {
    if (type != REG_SZ) return RegistryHex(data);
    const std::string text(data.begin(), data.end());
    // Without a zero byte, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

}  // namespace fxhost
