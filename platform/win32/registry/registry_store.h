// The registry's store, shared by the API and the test kit.
//
// Keys form a tree under four roots; an open key handle holds its key alive,
// so a key deleted while open is only marked deleted. All access goes under
// RegistryMutex().
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32::registry {

// Orders names as the registry does: without regard to ASCII case.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct Value {
    std::string name;  // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::map<std::string, std::shared_ptr<Key>, NameLess> children;
    std::vector<Value> values;  // in the order they were first set
    bool deleted = false;
};

std::mutex& RegistryMutex();

// The roots in export order, each with its name ("HKEY_LOCAL_MACHINE", ...).
struct Root {
    HKEY handle;
    const char* name;
    std::shared_ptr<Key> key;
};
std::vector<Root>& Roots();

// The key at 'path' below the root 'root', or null.
std::shared_ptr<Key> FindPath(HKEY root, const std::string& path);
// Key handles open now (the roots not counted).
size_t OpenHandles();
// Empties every root; keys still open become deleted.
void Clear();

}  // namespace win32::registry
