// Registration end to end: the built module loaded as a registration tool
// loads it, DllRegisterServer found by name, the registry read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effect_module.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/registry_kit.h"

namespace {

namespace fs = std::filesystem;
using win32::testkit::RegistryValue;

// Checks what DllRegisterServer leaves in the registry under this product key. RegisterModule
// loads a module file, calls the function and reports the file name the module was loaded under;
// ExpectEntries then compares subkeys and values with that name. The fixture empties the registry
// before and after each test, so what is found there comes from the test's own registrations.
const char kProduct[] = "Software\\Orvanta\\Glimmerdesk\\10.0\\fx\\3.0";
const std::string kListKey = std::string(kProduct) + "\\Effects\\Color Adjust";
const std::string kRecordKey = std::string(kProduct) + "\\Effect\\50";

// Makes the expected data without a terminating zero, matching how the values are stored.
std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// Loads the module at 'path', calls DllRegisterServer once or more and
// returns its last result (-1 when it could not be called).
int RegisterModule(const std::string& path, int times, std::string* fileName) {
    fxhost::EffectModule module;
    std::string error;
    if (!module.Load(path, &error)) return -1;
    char name[1024] = {};
    // The buffer is far larger than the module's own 260 characters, so the test learns the full
    // path even where the module cuts it.
    GetModuleFileNameA(module.handle, name, sizeof name);
    *fileName = name;
    // Stays -1 if the module has no such export, which keeps that case apart from the 0 of a
    // successful registration.
    int result = -1;
    for (int i = 0; module.registerServer && i < times; ++i) result = module.registerServer();
    return result;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override { win32::testkit::ClearRegistry(); }
    void TearDown() override { win32::testkit::ClearRegistry(); }
};

void ExpectEntries(const std::string& fileName) {
    using win32::testkit::RegistrySubkeys;
    std::vector<std::string> product = RegistrySubkeys(HKEY_LOCAL_MACHINE, kProduct);
    // Sorted so that the comparison does not depend on the order in which subkeys are listed.
    std::sort(product.begin(), product.end());
    EXPECT_EQ(product, (std::vector<std::string>{"Effect", "Effects"}));
    EXPECT_EQ(RegistrySubkeys(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\Effects"),
              std::vector<std::string>{"Color Adjust"});
    EXPECT_EQ(RegistrySubkeys(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\Effect"), std::vector<std::string>{"50"});

    // Every value a REG_SZ whose stored bytes leave out the terminating zero.
    const struct {
        std::string key;
        // Names are compared exactly and in order, so "Catagory" has to keep the spelling the
        // module writes.
        std::vector<std::pair<std::string, std::string>> values;
    } expected[] = {
        {kListKey, {{"Color Adjust>Threshold", fileName}}},
        {kRecordKey, {{"Catagory", "Color Adjust"}, {"Name", "Threshold"}, {"Path", fileName}}},
    };
    for (const auto& key : expected) {
        SCOPED_TRACE(key.key);
        std::vector<RegistryValue> values = win32::testkit::RegistryValues(HKEY_LOCAL_MACHINE, key.key);
        // The loop below indexes both lists with one counter, so a difference in length must stop
        // the test here.
        ASSERT_EQ(values.size(), key.values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, key.values[i].first);
            EXPECT_EQ(values[i].type, (DWORD)REG_SZ);
            EXPECT_EQ(values[i].data, Bytes(key.values[i].second)) << values[i].name;
        }
    }
}

TEST_F(Registration, WritesTheListKeyAndTheRecordKeyAndNothingElse) {
    std::string fileName;
    ASSERT_EQ(RegisterModule(BuiltModulePath(), 1, &fileName), 0);
    ASSERT_FALSE(fileName.empty());
    ExpectEntries(fileName);
    // Looking from the root also catches keys written outside the product's own branch.
    EXPECT_EQ(win32::testkit::RegistrySubkeys(HKEY_LOCAL_MACHINE, ""), std::vector<std::string>{"Software"});
    EXPECT_EQ(win32::testkit::OpenRegistryKeys(), 0u) << "every key it opened is closed";
}

TEST_F(Registration, RegisteringAgainOverwritesTheSameValues) {
    std::string fileName;
    ASSERT_EQ(RegisterModule(BuiltModulePath(), 1, &fileName), 0);
    std::string once = win32::testkit::ExportRegistry();
    // Two more calls from a fresh load must leave the export identical to the one taken after the
    // first registration.
    ASSERT_EQ(RegisterModule(BuiltModulePath(), 2, &fileName), 0);
    EXPECT_EQ(win32::testkit::ExportRegistry(), once);
    ExpectEntries(fileName);
}

// A module file name longer than the 260-character buffer is cut to 259
// characters and still terminated: no byte after the cut reaches the registry.
TEST_F(Registration, ALongModuleFileNameIsCutAndTerminated) {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/fxreg-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    // Links in the path are resolved so that it can equal the file name reported for the loaded
    // module further down.
    fs::path top = fs::canonical(folderTemplate);
    fs::path folder = top;
    while (folder.string().size() < 300) folder /= std::string(40, 'd');
    // Each folder adds 41 characters with its separator. From a 17-character top, seven of them
    // reach 17 + 7 * 41 = 304, while each single name stays short enough for the file system.
    fs::create_directories(folder);
    fs::path copy = folder / "libthreshold.so";
    fs::copy_file(BuiltModulePath(), copy);

    std::string fullName;
    int result = RegisterModule(copy.string(), 1, &fullName);
    // Removed before the assertions, so that a failing one does not leave the folders behind.
    fs::remove_all(top);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(fullName, copy.string());
    ASSERT_GT(fullName.size(), 260u);

    // 259 characters and the terminating zero fill the 260-character buffer exactly.
    std::string cut = fullName.substr(0, 259);
    for (const std::string& key : {kListKey, kRecordKey}) {
        SCOPED_TRACE(key);
        std::vector<RegistryValue> values = win32::testkit::RegistryValues(HKEY_LOCAL_MACHINE, key);
        ASSERT_FALSE(values.empty());
        // The path is the list key's single value and the last of the record key's three, so
        // back() finds it in both.
        EXPECT_EQ(values.back().data, Bytes(cut));
    }
}

}  // namespace
