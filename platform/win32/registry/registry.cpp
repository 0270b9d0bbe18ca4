// The registry API over the in-memory store.
#include <windows.h>

#include <cstring>
#include <unordered_map>

#include "platform/win32/registry/registry_store.h"

namespace win32::registry {
namespace {

// Changes the 26 ASCII lower-case letters only; all other bytes, accented letters included, come
// back as they are.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What a handle stands for. The shared pointer keeps the key alive after it has left the tree, so
// a handle to a deleted key still points at valid memory.
struct OpenKey {
    std::shared_ptr<Key> key;
    REGSAM access = 0;
};

struct Handles {
    std::unordered_map<uintptr_t, OpenKey> open;
    uintptr_t next = 0x1000;  // well away from the predefined roots; never reused
};

// Allocated once and never destroyed, so the table also outlives static destructors. It does no
// locking: callers hold RegistryMutex().
Handles& TheHandles() {
    static auto* handles = new Handles;
    return *handles;
}

// The names of a path, empty parts (a trailing or doubled backslash) left out.
std::vector<std::string> Split(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    // The terminating zero is treated as one more separator, so the last part is stored before the
    // loop breaks. "A\\B\" gives A and B; a null or empty path gives no parts, which callers take
    // as the key itself.
    for (const char* c = path ? path : "";; ++c) {
        if (*c == '\\' || *c == '\0') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*c == '\0') break;
        } else {
            part.push_back(*c);
        }
    }
    return parts;
}

const Root* FindRoot(HKEY handle) {
    for (const Root& root : Roots()) {
        if (root.handle == handle) return &root;
    }
    return nullptr;
}

// The key behind a handle and the access it was opened with.
LSTATUS Resolve(HKEY handle, OpenKey* out) {
    // Roots are looked up first because they have no entry in the handle table; they carry full
    // access and are never marked deleted.
    if (const Root* root = FindRoot(handle)) {
        *out = OpenKey{root->key, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    auto& open = TheHandles().open;
    auto found = open.find(reinterpret_cast<uintptr_t>(handle));
    if (found == open.end()) return ERROR_INVALID_HANDLE;
    // The handle of a deleted key stays in the table until it is closed, which is how this error
    // can be told from an invalid handle.
    if (found->second.key->deleted) return ERROR_KEY_DELETED;
    *out = found->second;
    return ERROR_SUCCESS;
}

// Each call makes a new entry, even for a key that is already open, so each successful open needs
// its own RegCloseKey.
HKEY NewHandle(std::shared_ptr<Key> key, REGSAM access) {
    Handles& handles = TheHandles();
    uintptr_t value = handles.next;
    // Values run 0x1000, 0x1004, 0x1008 and so on. A closed handle is therefore not mistaken for a
    // later one.
    handles.next += 4;
    handles.open.emplace(value, OpenKey{std::move(key), access});
    return reinterpret_cast<HKEY>(value);
}

// A null name and "" both mean the default value. The pointer leads into key.values and goes stale
// once a value is added or erased.
Value* FindValue(Key& key, const char* name) {
    std::string wanted = name ? name : "";
    for (Value& value : key.values) {
        // Two names are equal when neither sorts before the other, so "Path" finds "PATH".
        if (!NameLess()(value.name, wanted) && !NameLess()(wanted, value.name)) return &value;
    }
    return nullptr;
}

std::shared_ptr<Key> Child(const Key& key, const std::string& name) {
    auto found = key.children.find(name);
    return found == key.children.end() ? nullptr : found->second;
}

}  // namespace

// Compares folded bytes, and on a common prefix the shorter name comes first: "Run" before
// "RunOnce". The children maps are sorted by this, so it must stay a strict ordering, and it also
// fixes the order of listings and exports.
bool NameLess::operator()(const std::string& a, const std::string& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        unsigned char x = static_cast<unsigned char>(Fold(a[i])), y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The four trees are separate: nothing written under one root shows up under another. The root
// keys themselves live as long as the process.
std::vector<Root>& Roots() {
    static auto* roots = new std::vector<Root>{
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", std::make_shared<Key>()},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", std::make_shared<Key>()},
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", std::make_shared<Key>()},
        {HKEY_USERS, "HKEY_USERS", std::make_shared<Key>()},
    };
    return *roots;
}

// Takes no lock, because its callers already hold the non-recursive RegistryMutex(). Only a
// predefined root is accepted, not an opened handle; an empty path gives the root's own key.
std::shared_ptr<Key> FindPath(HKEY root, const std::string& path) {
    const Root* start = FindRoot(root);
    if (!start) return nullptr;
    std::shared_ptr<Key> key = start->key;
    for (const std::string& part : Split(path.c_str())) {
        key = Child(*key, part);
        if (!key) return nullptr;
    }
    return key;
}

size_t OpenHandles() { return TheHandles().open.size(); }

// The handle table is left alone: handles opened earlier still count in OpenHandles() and still
// have to be closed.
void Clear() {
    // Marks every key below the roots deleted, so that open handles see it.
    struct Walk {
        static void MarkDeleted(Key& key) {
            for (auto& [name, child] : key.children) {
                child->deleted = true;
                MarkDeleted(*child);
            }
        }
    };
    for (Root& root : Roots()) {
        // Has to come before children.clear(), which cuts the links the walk follows.
        Walk::MarkDeleted(*root.key);
        root.key->children.clear();
        root.key->values.clear();
    }
}

}  // namespace win32::registry

using namespace win32::registry;

// Walks the path and adds whatever is missing, so "A\B\C" may create three keys at once. Existing
// keys are reused with their values, and an empty path opens the key itself again. On failure
// *result is not written.
LSTATUS RegCreateKeyA(HKEY handle, LPCSTR subKey, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    std::shared_ptr<Key> key = open.key;
    for (const std::string& part : Split(subKey)) {
        std::shared_ptr<Key> child = Child(*key, part);
        if (!child) {
            child = std::make_shared<Key>();
            // The spelling used at creation is the one kept; opening the key later in another case
            // does not change it.
            child->name = part;
            key->children.emplace(part, child);
        }
        key = child;
    }
    *result = NewHandle(std::move(key), KEY_ALL_ACCESS);
    return ERROR_SUCCESS;
}

// Unlike RegCreateKeyA, it stops at the first missing part. The requested access is only recorded
// here; setting, querying and deleting values check it later.
LSTATUS RegOpenKeyExA(HKEY handle, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result) {
    if (!result || options != 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    std::shared_ptr<Key> key = open.key;
    for (const std::string& part : Split(subKey)) {
        key = Child(*key, part);
        if (!key) return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(std::move(key), access);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyA(HKEY handle, LPCSTR subKey, HKEY* result) {
    return RegOpenKeyExA(handle, subKey, 0, KEY_ALL_ACCESS, result);
}

// Does not go through Resolve, so the handle of a deleted key can still be closed; if that was the
// last reference, the key is freed here. Closing a root succeeds and does nothing.
LSTATUS RegCloseKey(HKEY handle) {
    std::lock_guard lock(RegistryMutex());
    for (const Root& root : Roots()) {
        if (root.handle == handle) return ERROR_SUCCESS;
    }
    return TheHandles().open.erase(reinterpret_cast<uintptr_t>(handle)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY handle, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    // Null data is fine with size 0, which stores an empty value.
    if (!data && size != 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // A value that exists is overwritten in place, keeping its position and its first spelling.
    Value* value = FindValue(*open.key, name);
    if (!value) {
        open.key->values.push_back(Value{name ? name : "", REG_NONE, {}});
        // Taken after push_back, which may move the whole vector.
        value = &open.key->values.back();
    }
    value->type = type;
    value->data.assign(data, data + size);
    return ERROR_SUCCESS;
}

// Callers can ask for the size first (null data) and then fetch the bytes. They are returned
// exactly as stored, with no terminating zero added.
LSTATUS RegQueryValueExA(HKEY handle, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const Value* value = FindValue(*open.key, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    // Written before the size check, so the type is known even when the answer is ERROR_MORE_DATA.
    if (type) *type = value->type;
    DWORD stored = static_cast<DWORD>(value->data.size());
    // Data is null here too, by the check at the top: the caller only wanted the type or to know
    // that the value exists.
    if (!size) return ERROR_SUCCESS;
    if (data) {
        // With a 4-byte buffer and 10 bytes stored, *size becomes 10 and the buffer is left
        // untouched.
        if (*size < stored) {
            *size = stored;
            return ERROR_MORE_DATA;
        }
        if (stored) std::memcpy(data, value->data.data(), stored);
    }
    *size = stored;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyA(HKEY handle, LPCSTR subKey) {
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    std::vector<std::string> parts = Split(subKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Key> parent = open.key;
    // Stops one short of the end: for "A\B\C" it goes down to B, and C is then looked up among B's
    // children.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = Child(*parent, parts[i]);
        if (!parent) return ERROR_FILE_NOT_FOUND;
    }
    auto found = parent->children.find(parts.back());
    if (found == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    // Only a key without subkeys can be deleted, so a tree has to be removed from its leaves up.
    // Values do not prevent it.
    if (!found->second->children.empty()) return ERROR_ACCESS_DENIED;
    // Open handles share this object and see the mark in Resolve. It must be set before the erase,
    // which invalidates 'found'.
    found->second->deleted = true;
    parent->children.erase(found);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY handle, LPCSTR name) {
    std::lock_guard lock(RegistryMutex());
    OpenKey open;
    if (LSTATUS status = Resolve(handle, &open); status != ERROR_SUCCESS) return status;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    Value* value = FindValue(*open.key, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    // The pointer's distance from the start of the vector is the index: the third value gives 2.
    // Later values move down, so the order is kept.
    open.key->values.erase(open.key->values.begin() + (value - open.key->values.data()));
    return ERROR_SUCCESS;
}
