// fxhost register on Windows: DllRegisterServer with the registry's roots
// redirected into a key of this tool's own, so that what the call wrote is
// known exactly; then the same values written to the system registry and
// read back from it. (The key cannot be volatile: the module makes stable
// keys, and a volatile key holds none.)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "register_command.h"
#include "registry_listing.h"

namespace fxhost {

namespace {

// One value as the registry gave it: the raw bytes, with any terminating zero a string was stored
// with, and an empty name for the key's default value, which ExportText writes as "@".
struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One key of a walk: its path below the root and its values in the
// registry's order.
struct RegistryKey {
    // Empty for the root itself; otherwise without the root's name, which the writers take from
    // kRoots.
    std::string path;
    std::vector<RegistryValue> values;
};

struct Root {
    HKEY key;
    const char* name;
};

// The position in this table ties everything together: stand_ins[i] and written[i] belong to
// kRoots[i], so the capture, Store and both output functions must index it alike.
const Root kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

// Strips the line end and full stop that system messages end with, so the text fits inside a
// longer message; a code without a message yields "system error N".
std::string SystemMessage(LONG code) {
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "system error " + std::to_string(code);
}

// The empty case keeps a leading backslash off paths below a root: "" and "CLSID" give "CLSID",
// and "CLSID" and "X" give "CLSID\X".
std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "\\" + name; }

// The values of 'key', read with RegEnumValueA.
std::vector<RegistryValue> ValuesOf(HKEY key) {
    std::vector<RegistryValue> values;
    for (DWORD i = 0;; ++i) {
        // A value name has at most 16383 characters, which leaves room for the terminating zero.
        char name[16384];
        DWORD nameLength = sizeof name, type = 0, size = 0;
        // Without a data buffer this call only reports the size to allocate. Running past the last
        // value ends the loop, as does any other error.
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        RegistryValue value{std::string(name, nameLength), type, std::vector<BYTE>(size)};
        // The first call replaced the buffer's size with the name's length, which leaves no room
        // for the terminating zero; without this reset the second call would find the buffer too
        // small.
        nameLength = sizeof name;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) break;
        // The size now holds the bytes actually delivered, which may be fewer than the first call
        // announced.
        value.data.resize(size);
        values.push_back(std::move(value));
    }
    return values;
}

// 'key' and every key below it, parents before children, subkeys in the
// registry's order.
void Walk(HKEY key, const std::string& path, std::vector<RegistryKey>* keys) {
    keys->push_back({path, ValuesOf(key)});
    for (DWORD i = 0;; ++i) {
        // Key names are limited to 255 characters, plus the terminating zero.
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        // A subkey that cannot be opened is left out with everything below it, and its siblings
        // are still visited.
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        Walk(child, Join(path, std::string(name, length)), keys);
        RegCloseKey(child);
    }
}

// A key of this process's own, removed with everything below it.
class CaptureKey {
public:
    CaptureKey() {
        // The process id keeps two runs at the same time from sharing a key. If the key cannot be
        // made, key_ stays null, which RunRegister checks through Key().
        name_ = "Software\\fxhost register " + std::to_string(GetCurrentProcessId());
        RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    ~CaptureKey() {
        if (key_ == nullptr) return;
        RegCloseKey(key_);
        // This goes through HKEY_CURRENT_USER, so the redirection must have been undone by now;
        // CaptureRegistration does that before it returns.
        RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str());
    }
    HKEY Key() const { return key_; }

private:
    std::string name_;
    HKEY key_ = nullptr;
};

// Calls DllRegisterServer with each root redirected to a subkey of
// 'capture', and walks what it wrote there: for each root, its keys.
bool CaptureRegistration(EffectModule& module, HKEY capture, std::vector<std::vector<RegistryKey>>* written,
                         std::string* error) {
    // Holds just the roots whose redirection succeeded, in table order, so its size tells both
    // whether all succeeded and how many to undo.
    std::vector<HKEY> stand_ins;
    for (const Root& root : kRoots) {
        HKEY stand_in = nullptr;
        // Created below the open handle 'capture', not below a predefined key, so it still lands
        // in the real registry once HKEY_CURRENT_USER itself is redirected.
        LONG result = RegCreateKeyExA(capture, root.name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &stand_in, nullptr);
        if (result == ERROR_SUCCESS) result = RegOverridePredefKey(root.key, stand_in);
        if (result != ERROR_SUCCESS) {
            *error = "cannot redirect " + std::string(root.name) + ": " + SystemMessage(result);
            if (stand_in != nullptr) RegCloseKey(stand_in);
            break;
        }
        stand_ins.push_back(stand_in);
    }
    // Called only with all the roots redirected; otherwise the module would write straight into
    // the real registry through the remaining ones.
    if (stand_ins.size() == std::size(kRoots)) module.registerServer();
    // Passing null restores the predefined key. This must come before Store and the removal of the
    // capture key, which both need the real roots.
    for (std::size_t i = 0; i < stand_ins.size(); ++i) RegOverridePredefKey(kRoots[i].key, nullptr);
    written->assign(std::size(kRoots), {});
    for (std::size_t i = 0; i < stand_ins.size(); ++i) {
        Walk(stand_ins[i], "", &(*written)[i]);
        RegCloseKey(stand_ins[i]);
    }
    return stand_ins.size() == std::size(kRoots);
}

// Writes the captured keys and values to the system registry.
bool Store(const std::vector<std::vector<RegistryKey>>& written, std::string* error) {
    for (std::size_t r = 0; r < written.size(); ++r) {
        for (const RegistryKey& k : written[r]) {
            // A root that got no values needs no writing, but an empty key below it is still
            // created, since the module made it.
            if (k.path.empty() && k.values.empty()) continue;
            HKEY key = nullptr;
            LONG result =
                RegCreateKeyExA(kRoots[r].key, k.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
            for (const RegistryValue& v : k.values) {
                // Also catches a failed RegCreateKeyExA, so no value is set through a null key.
                if (result != ERROR_SUCCESS) break;
                result =
                    RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
            }
            if (key != nullptr) RegCloseKey(key);
            // The first failure ends the work; keys stored before it stay in the registry.
            if (result != ERROR_SUCCESS) {
                *error = "cannot write " + Join(kRoots[r].name, k.path) + ": " + SystemMessage(result);
                return false;
            }
        }
    }
    return true;
}

// Bounded by the data's size because a registry string need not end in a zero: the bytes 41 42 00
// and 41 42 both give "AB".
std::string StringOf(const std::vector<BYTE>& data) {
    const char* bytes = reinterpret_cast<const char*>(data.data());
    return std::string(bytes, strnlen(bytes, data.size()));
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A backslash starts an escape in the file's strings, so C:\a becomes "C:\\a".
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// A value's data as a REGEDIT4 file writes it.
std::string ExportedData(const RegistryValue& v) {
    char text[32];
    if (v.type == REG_SZ) {
        const std::string string = StringOf(v.data);
        // A quoted string must stay on one line, so one with a line break is written as the bytes
        // of type 1, REG_SZ.
        if (string.find_first_of("\r\n") == std::string::npos) return Quoted(string);
        return "hex(1):" + RegistryHex(v.data);
    }
    // A REG_DWORD of any other size falls through to the general form and comes out as "hex(4):"
    // with its bytes.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        // The lowest byte comes first: 01 02 00 00 gives dword:00000201. The cast keeps the top
        // byte from being shifted into an int's sign bit.
        DWORD number = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<DWORD>(v.data[3]) << 24;
        std::snprintf(text, sizeof text, "dword:%08lx", static_cast<unsigned long>(number));
        return text;
    }
    if (v.type == REG_BINARY) return "hex:" + RegistryHex(v.data);
    // The type number is written in hexadecimal, so REG_EXPAND_SZ, type 2, begins with "hex(2):".
    std::snprintf(text, sizeof text, "hex(%lx):", static_cast<unsigned long>(v.type));
    std::string out = text;
    out += RegistryHex(v.data);
    return out;
}

// The written keys as a REGEDIT4 file: a section for every key, a root's
// only when it holds values, read back from the system registry.
std::string ExportText(const std::vector<std::vector<RegistryKey>>& written) {
    std::string out = "REGEDIT4\r\n\r\n";
    for (std::size_t r = 0; r < written.size(); ++r) {
        for (const RegistryKey& k : written[r]) {
            if (k.path.empty() && k.values.empty()) continue;
            out += '[';
            out += Join(kRoots[r].name, k.path);
            out += "]\r\n";
            HKEY key = nullptr;
            // Lists what the key holds now, not k.values. If it cannot be opened, its section
            // stays without values.
            if (RegOpenKeyExA(kRoots[r].key, k.path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
                for (const RegistryValue& v : ValuesOf(key))
                    out += (v.name.empty() ? std::string("@") : Quoted(v.name)) + "=" + ExportedData(v) + "\r\n";
                RegCloseKey(key);
            }
            out += "\r\n";
        }
    }
    return out;
}

// Each value written, one line, read back from the system registry.
std::string Listing(const std::vector<std::vector<RegistryKey>>& written) {
    std::string out;
    for (std::size_t r = 0; r < written.size(); ++r) {
        for (const RegistryKey& k : written[r]) {
            if (k.values.empty()) continue;
            HKEY key = nullptr;
            if (RegOpenKeyExA(kRoots[r].key, k.path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
            const std::string shown = Join(kRoots[r].name, k.path);
            for (const RegistryValue& v : ValuesOf(key))
                out += shown + "\t" + v.name + "\t" + RegistryTypeName(v.type) + "\t" +
                       ListedRegistryData(v.type, v.data) + "\n";
            RegCloseKey(key);
        }
    }
    return out;
}

bool WriteAll(const std::string& text, std::FILE* file) {
    // The flush belongs to the test: buffered output can fail only when it reaches the disk or
    // pipe.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

}  // namespace

int RunRegister(const std::string& plugin, const std::string& regFile) {
    EffectModule module;
    std::string error;
    if (!module.Load(PluginPath(plugin), &error)) {
        Complain(error);
        return kExitModule;
    }
    if (!module.registerServer) {
        Complain("the module '" + module.path + "' has no DllRegisterServer");
        return kExitModule;
    }
    // Lives until the function returns, so each return below removes the key.
    CaptureKey capture;
    if (capture.Key() == nullptr) {
        Complain("cannot make a key of its own below HKEY_CURRENT_USER\\Software");
        return kExitWriteFailed;
    }
    std::vector<std::vector<RegistryKey>> written;
    // Store runs only after a complete capture, and 'error' holds the message of whichever step
    // failed.
    if (!CaptureRegistration(module, capture.Key(), &written, &error) || !Store(written, &error)) {
        Complain(error);
        return kExitWriteFailed;
    }
    if (regFile.empty()) {
        std::string listing = Listing(written);
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return kExitOk;
    }
    const std::string text = ExportText(written);
    if (regFile == "-") {
        std::fflush(stdout);
        // The text already has its \r\n line ends; text mode would turn them into \r\r\n. The
        // flush before it sends out earlier output under the old mode.
        _setmode(_fileno(stdout), _O_BINARY);
        if (WriteAll(text, stdout)) return kExitOk;
        Complain(std::string("cannot write standard output: ") + std::strerror(errno));
        return kExitWriteFailed;
    }
    std::FILE* file = std::fopen(regFile.c_str(), "wb");
    const bool done = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands before !done so that an open file is closed even after a short write; its own
    // failure counts too, as it writes out the last buffered bytes.
    if (file == nullptr || std::fclose(file) != 0 || !done) {
        Complain("cannot write '" + regFile + "'");
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace fxhost
