// The registry: keys, values kept byte for byte, errors, and the REGEDIT4 export.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/testkit/registry_kit.h"

namespace {

namespace kit = win32::testkit;

// Exercises the Reg functions and checks the outcome both through them and through the test kit,
// which can list, export and clear the registry directly. Every test starts from an empty
// registry, so keys and values can be counted exactly. A test must close each key it creates or
// opens, even one that has since been deleted, because TearDown counts the open ones before it
// clears.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { kit::ClearRegistry(); }
    void TearDown() override {
        EXPECT_EQ(kit::OpenRegistryKeys(), 0u) << "a test left a key open";
        kit::ClearRegistry();
    }
};

TEST_F(Registry, CreateMakesEveryKeyOnTheWayAndNamesIgnoreCase) {
    HKEY key = nullptr;
    // The backslash at the end adds no nameless key: "Tool" is the sole subkey listed below.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Maker\\Tool\\", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(kit::RegistryKeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker"));
    // The lookup ignores case, but the listing returns the name as it was first written.
    EXPECT_EQ(kit::RegistrySubkeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\maker"), std::vector<std::string>{"Tool"});

    // Creating again in another case opens the same key; no second key appears.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "software\\MAKER\\tool", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(kit::RegistrySubkeys(HKEY_LOCAL_MACHINE, "Software\\Maker"), std::vector<std::string>{"Tool"});

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\TOOL", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_FALSE(kit::RegistryKeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(Registry, ErrorCodes) {
    HKEY key = reinterpret_cast<HKEY>(0x1234);
    // A failed open leaves nothing to close, so the variable can be reused right away.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Missing\\Key", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(reinterpret_cast<HKEY>(0x1234), "v", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and doesn't disable it; later tests go on using it.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "A", &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "absent"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // A key opened to read refuses writes.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // The refused write must not leave a value behind.
    EXPECT_TRUE(kit::RegistryValues(HKEY_CURRENT_USER, "A").empty());
}

// One value as stored: its type and its exact bytes. The text cases with and without a terminator
// show that none is added or removed.
struct StoredCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
};

TEST_F(Registry, ValuesKeepTheByteCountGiven) {
    const StoredCase cases[] = {
        {"unterminated", REG_SZ, {'P', 'a', 't', 'h'}},
        {"terminated", REG_SZ, {'P', 'a', 't', 'h', 0}},
        {"", REG_SZ, {}},
        {"number", REG_DWORD, {0x2a, 0, 0, 0}},
        {"blob", REG_BINARY, {0, 0xff, 0x10}},
    };
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Values", &key), ERROR_SUCCESS);
    // All values are written before any is read back, so one that overwrote another would show up
    // in the second loop. The empty case passes a count of 0, for which data() may be null.
    for (const StoredCase& c : cases) {
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.bytes.data(), DWORD(c.bytes.size())), ERROR_SUCCESS);
    }
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0, size = 0;
        // Without a buffer the query reports the type and the size needed.
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.bytes.size());
        // Four spare bytes marked 0xEE lie behind the value. For the four bytes of "Path" the
        // buffer has 8, the size comes back as 4, and out[4] must still hold its mark.
        std::vector<BYTE> out(c.bytes.size() + 4, 0xEE);
        size = DWORD(out.size());
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, out.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + size), c.bytes);
        EXPECT_EQ(out[size], 0xEE);  // no terminator added past what was stored
        EXPECT_EQ(kit::RegistryValueOf(HKEY_LOCAL_MACHINE, "values", c.name)->data, c.bytes);
    }
    RegCloseKey(key);
}

TEST_F(Registry, QueryIntoASmallBufferAsksForMoreAndCopiesNothing) {
    HKEY key;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "K", &key);
    // Six bytes, so the text is stored without a terminator.
    RegSetValueExA(key, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdef"), 6);
    BYTE out[4] = {9, 9, 9, 9};
    DWORD size = sizeof out;
    // The size goes in as 4 and comes back as the 6 bytes needed, while the buffer stays
    // untouched.
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, out, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(out[0], 9);
    // A buffer without a size is refused, since its capacity would be unknown.
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, out, nullptr), ERROR_INVALID_PARAMETER);
    // Setting again replaces the value in place.
    RegSetValueExA(key, "TEXT", 0, REG_SZ, reinterpret_cast<const BYTE*>("xy"), 2);
    // The failed query left 6 here, more than the buffer holds, so the capacity must be set again
    // before the next call.
    size = sizeof out;
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    // "TEXT" and "text" name the same value, so the second write must not add another.
    EXPECT_EQ(kit::RegistryValues(HKEY_LOCAL_MACHINE, "K").size(), 1u);
    RegCloseKey(key);
}

TEST_F(Registry, DeletingKeysAndValues) {
    HKEY key;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "Top\\Middle\\Leaf", &key);
    RegCloseKey(key);
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "Top", &key);
    EXPECT_EQ(RegDeleteKeyA(key, "Middle"), ERROR_ACCESS_DENIED);  // it has a subkey
    // A key with subkeys can't be deleted, so the leaf goes first. The name may be a path relative
    // to the open key.
    EXPECT_EQ(RegDeleteKeyA(key, "Middle\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "middle"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "Middle"), ERROR_FILE_NOT_FOUND);
    RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 1);
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    EXPECT_TRUE(kit::RegistryValues(HKEY_LOCAL_MACHINE, "Top").empty());
    RegCloseKey(key);

    // A key deleted while open says so.
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "Top\\Gone", &key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Top\\Gone");
    // The handle outlives its key: using it reports the deletion, and it still has to be closed.
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, ExportsARegedit4File) {
    HKEY key;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Maker\\Effects\\Color Adjust", &key);
    // The path holds backslashes and quotes, both of which the export has to escape. It is stored
    // by strlen, without its terminator.
    const char* path = "C:\\Effects\\\"fx\".dll";
    RegSetValueExA(key, "Color Adjust>Threshold", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD(strlen(path)));
    RegCloseKey(key);
    RegCreateKeyA(HKEY_CURRENT_USER, "Settings", &key);
    // A null name sets the default value, exported as @. The 8 bytes include a terminator, which
    // does not appear in the exported text.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default\0"), 8);
    DWORD answer = 42;
    RegSetValueExA(key, "Answer", 0, REG_DWORD, reinterpret_cast<BYTE*>(&answer), 4);
    const BYTE blob[] = {0x00, 0x7f, 0xab};
    RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3);
    // Text with a line break would split its line in the export, so it is expected as hex bytes,
    // with the type number 1 of REG_SZ in brackets.
    RegSetValueExA(key, "Lines", 0, REG_SZ, reinterpret_cast<const BYTE*>("a\r\nb"), 4);
    RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0\0"), 3);
    RegCloseKey(key);

    // Parent keys without values get a section too, and 42 is written as eight hex digits,
    // 0000002a.
    const std::string expected =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Maker]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Effects]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Effects\\Color Adjust]\r\n"
        "\"Color Adjust>Threshold\"=\"C:\\\\Effects\\\\\\\"fx\\\".dll\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Settings]\r\n"
        "@=\"default\"\r\n"
        "\"Answer\"=dword:0000002a\r\n"
        "\"Blob\"=hex:00,7f,ab\r\n"
        "\"Lines\"=hex(1):61,0d,0a,62\r\n"
        "\"Multi\"=hex(7):61,00,00\r\n"
        "\r\n";
    EXPECT_EQ(kit::ExportRegistry(), expected);

    std::string file = ::testing::TempDir() + "registry_export.reg";
    ASSERT_TRUE(kit::ExportRegistryFile(file));
    // Binary mode keeps the \r\n pairs as they are in the file.
    FILE* in = fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // Sixteen bytes more than expected, so a file that is too long reads as a longer text and
    // fails the comparison.
    std::string written(expected.size() + 16, '\0');
    written.resize(fread(written.data(), 1, written.size(), in));
    fclose(in);
    // Removed before the comparison, so a mismatch leaves no file behind.
    remove(file.c_str());
    EXPECT_EQ(written, expected);
}

TEST_F(Registry, ClearingEmptiesEverything) {
    HKEY key;
    RegCreateKeyA(HKEY_CLASSES_ROOT, "Kind\\Sub", &key);
    kit::ClearRegistry();
    // Clearing deletes keys that are still open, so the handle behaves as after RegDeleteKeyA and
    // must still be closed for TearDown.
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
    RegCloseKey(key);
    EXPECT_FALSE(kit::RegistryKeyExists(HKEY_CLASSES_ROOT, "Kind"));
    // An empty registry exports as the heading and one blank line.
    EXPECT_EQ(kit::ExportRegistry(), "REGEDIT4\r\n\r\n");
}

}  // namespace
