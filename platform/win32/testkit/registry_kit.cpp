/*
 * Gives tests a single view of the registry: listings and exports come from the driver, while
 * existence checks, single values, the handle count and clearing come from the probe. Each call
 * takes the registry's lock for itself, so two calls in a row may see different states.
 */
#include "platform/win32/testkit/registry_kit.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

bool RegistryKeyExists(HKEY root, const std::string& path) { return probe::RegistryKeyExists(root, path); }

std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& path) {
    return driver::RegistrySubkeys(root, path);
}

std::vector<RegistryValue> RegistryValues(HKEY root, const std::string& path) {
    return driver::RegistryValues(root, path);
}

std::optional<RegistryValue> RegistryValueOf(HKEY root, const std::string& path, const std::string& name) {
    return probe::RegistryValueOf(root, path, name);
}

size_t OpenRegistryKeys() { return probe::OpenRegistryKeys(); }

void ClearRegistry() { probe::ClearRegistry(); }

std::string ExportRegistry() { return driver::ExportRegistry(); }

bool ExportRegistryFile(const std::string& fileName) { return driver::ExportRegistryFile(fileName); }

}  // namespace win32::testkit
