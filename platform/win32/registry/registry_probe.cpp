// The registry's part of the test kit's interface (probe.h).
#include <windows.h>

#include "platform/win32/probe/probe.h"
#include "platform/win32/registry/registry_store.h"

namespace win32::probe {

// An empty path asks about the root itself, so it is true for each of the predefined roots.
bool RegistryKeyExists(HKEY root, const std::string& path) {
    std::lock_guard lock(registry::RegistryMutex());
    return registry::FindPath(root, path) != nullptr;
}

// The name is matched without regard to case, but the result carries the stored spelling. An empty
// name asks for the default value.
std::optional<driver::RegistryValue> RegistryValueOf(HKEY root, const std::string& path, const std::string& name) {
    std::lock_guard lock(registry::RegistryMutex());
    auto key = registry::FindPath(root, path);
    if (!key) return std::nullopt;
    for (const registry::Value& value : key->values) {
        if (!registry::NameLess()(value.name, name) && !registry::NameLess()(name, value.name))
            return driver::RegistryValue{value.name, value.type, value.data};
    }
    return std::nullopt;
}

size_t OpenRegistryKeys() {
    std::lock_guard lock(registry::RegistryMutex());
    return registry::OpenHandles();
}

// Handles that are still open stay counted by OpenRegistryKeys() until they are closed.
void ClearRegistry() {
    std::lock_guard lock(registry::RegistryMutex());
    registry::Clear();
}

}  // namespace win32::probe
