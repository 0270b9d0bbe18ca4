// What the registry holds, for a host: its keys and values, and its export
// as a REGEDIT4 file.
#include "win32/driver.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/registry/registry_store.h"

namespace win32::driver {
namespace {

using registry::Key;
using registry::RegistryMutex;

// A full copy, so the result stays valid after the registry's lock is released.
RegistryValue Copy(const registry::Value& value) { return RegistryValue{value.name, value.type, value.data}; }

// Puts a backslash before each backslash and quote: C:\a becomes "C:\\a".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Two lower-case digits per byte with commas only between them: bytes 1 and 255 give 01,ff, and no
// bytes give an empty string.
std::string Hex(const std::vector<BYTE>& bytes) {
    std::string out;
    char pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        if (i) out.push_back(',');
        out += pair;
    }
    return out;
}

std::string Data(const registry::Value& value) {
    char text[32];
    if (value.type == REG_SZ) {
        // The string of the stored bytes: up to the first zero or the end.
        const char* bytes = reinterpret_cast<const char*>(value.data.data());
        std::string string(bytes, strnlen(bytes, value.data.size()));
        // A line break would split the entry over two lines, so such a string is written as bytes,
        // including those after its first zero.
        if (string.find_first_of("\r\n") == std::string::npos) return Quoted(string);
        return "hex(1):" + Hex(value.data);
    }
    // A REG_DWORD of any other length falls through to the general form, as hex(4): and its bytes.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        // Stored low byte first: 2a 00 00 00 gives dword:0000002a. The top byte is cast before the
        // shift so that it does not run into the sign bit of an int.
        DWORD number =
            value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<DWORD>(value.data[3]) << 24;
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return text;
    }
    if (value.type == REG_BINARY) return "hex:" + Hex(value.data);
    // The type number is in hexadecimal; REG_MULTI_SZ, which is 7, gives hex(7):.
    std::snprintf(text, sizeof text, "hex(%x):", value.type);
    return text + Hex(value.data);
}

// Writes a key before its children, depth first. 'section' is false only for a root without
// values, whose own header is skipped; keys below always get one, even when empty.
void ExportKey(const Key& key, const std::string& path, bool section, std::string& out) {
    if (section) {
        out += "[" + path + "]\r\n";
        for (const registry::Value& value : key.values) {
            out += (value.name.empty() ? std::string("@") : Quoted(value.name)) + "=" + Data(value) + "\r\n";
        }
        out += "\r\n";
    }
    for (const auto& [name, child] : key.children) ExportKey(*child, path + "\\" + child->name, true, out);
}

}  // namespace

std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& path) {
    std::lock_guard lock(RegistryMutex());
    std::vector<std::string> names;
    // A missing key and a key without subkeys both give an empty list.
    if (auto key = registry::FindPath(root, path)) {
        for (const auto& [name, child] : key->children) names.push_back(child->name);
    }
    return names;
}

std::vector<RegistryValue> RegistryValues(HKEY root, const std::string& path) {
    std::lock_guard lock(RegistryMutex());
    std::vector<RegistryValue> values;
    if (auto key = registry::FindPath(root, path)) {
        for (const registry::Value& value : key->values) values.push_back(Copy(value));
    }
    return values;
}

std::string ExportRegistry() {
    // Held for the whole walk, so the text shows the registry at one moment.
    std::lock_guard lock(RegistryMutex());
    std::string out = "REGEDIT4\r\n\r\n";
    for (const registry::Root& root : registry::Roots()) {
        ExportKey(*root.key, root.name, !root.key->values.empty(), out);
    }
    return out;
}

bool ExportRegistryFile(const std::string& fileName) {
    // The text is complete and the lock released before the file is touched.
    std::string text = ExportRegistry();
    // Binary mode, so the CRLFs already in the text are not translated again.
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered bytes may be lost there.
    return std::fclose(file) == 0 && written;
}

}  // namespace win32::driver
