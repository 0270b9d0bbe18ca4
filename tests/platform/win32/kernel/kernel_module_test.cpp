// Modules: LoadLibraryA and FreeLibrary with DllMain attach and detach,
// counted loads, GetProcAddress, GetModuleFileNameA cut at every small size,
// and the built effect module opened as the host opens it.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kit/module_under_test.h"
#include "platform/win32/testkit/modules.h"

namespace {

// Loads shared objects through LoadLibraryA and checks handles, load counts, errors and the
// notices sent to DllMain. The fixture module calls back into this program: FixtureRecordCall
// appends to this list, and FixtureAllowsAttach answers from allowAttach. Both functions have C
// linkage and default visibility so that the loaded module can bind to them by name. The file name
// tests work on a registered module or on the program itself, and the last test opens the built
// effect module.
std::vector<std::pair<HINSTANCE, DWORD>> calls;
BOOL allowAttach = TRUE;

// Falls back to the current folder when FX_BIN_DIR is not set, so the result can be a relative
// path.
std::string Fixture(const char* name) {
    const char* folder = std::getenv("FX_BIN_DIR");
    return std::string(folder ? folder : ".") + "/" + name;
}

// The list and the flag outlive a test, so they are reset before each one. Loaded modules are not
// unloaded here: a test that kept the fixture loaded would turn the next first load into a mere
// count, without an attach.
class KernelModules : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        allowAttach = TRUE;
    }
};

}  // namespace

// Called by the fixture module's DllMain.
extern "C" __attribute__((visibility("default"))) void FixtureRecordCall(HINSTANCE instance, DWORD reason) {
    calls.emplace_back(instance, reason);
}
// Reads the flag at the time of the call, so a test must set it before loading.
extern "C" __attribute__((visibility("default"))) BOOL FixtureAllowsAttach() { return allowAttach; }

namespace {

TEST_F(KernelModules, AttachOnFirstLoadDetachOnLastFree) {
    const std::string path = Fixture("libkernel_fixture_module.so");
    HMODULE first = LoadLibraryA(path.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // DllMain receives the same handle that LoadLibraryA returns.
    EXPECT_EQ(calls[0], std::make_pair(first, DWORD(DLL_PROCESS_ATTACH)));

    HMODULE second = LoadLibraryA(path.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(calls.size(), 1u) << "a second load only counts up";

    // The module knows its full file name and its announced resources.
    char name[PATH_MAX];
    char expected[PATH_MAX];
    // The path may be relative, while the module reports its resolved name, so the expected text
    // is resolved too.
    ASSERT_NE(realpath(path.c_str(), expected), nullptr);
    EXPECT_EQ(GetModuleFileNameA(first, name, sizeof name), DWORD(std::strlen(expected)));
    EXPECT_STREQ(name, expected);
    char text[32];
    EXPECT_EQ(LoadStringA(first, 1, text, sizeof text), 14);
    EXPECT_STREQ(text, "fixture string");

    // GetProcAddress gives every export one type; through void (*)() it
    // becomes the export's own.
    auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(first, "FixtureAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(first, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // The bare file name is enough, in any case. This lookup adds no load: two calls of
    // FreeLibrary still match the two loads below.
    EXPECT_EQ(GetModuleHandleA("LIBKERNEL_FIXTURE_MODULE.SO"), first);

    // The count falls from 2 to 1, so no detach is sent yet; the next call takes it to 0.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(FreeLibrary(first));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(first, DWORD(DLL_PROCESS_DETACH)));

    // The handle is stale by now and must be refused as a value, with no further call to DllMain
    // expected.
    EXPECT_FALSE(FreeLibrary(first)) << "freed past its loads";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetModuleFileNameA(first, name, sizeof name), 0u);
}

TEST_F(KernelModules, ReloadAfterUnloadAttachesAgain) {
    const std::string path = Fixture("libkernel_fixture_module.so");
    for (int round = 0; round < 2; ++round) {
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr);
        char text[32];
        EXPECT_EQ(LoadStringA(module, 1, text, sizeof text), 14) << "round " << round;
        EXPECT_TRUE(FreeLibrary(module));
    }
    // Two rounds of attach and detach make four calls, so index 2 is the attach of the second
    // round.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].second, DWORD(DLL_PROCESS_ATTACH));
}

TEST_F(KernelModules, RefusedAttachDetachesAndFails) {
    allowAttach = FALSE;
    EXPECT_EQ(LoadLibraryA(Fixture("libkernel_fixture_module.so").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    // A refused attach is still followed by a detach. The caller got no handle, so there is
    // nothing to free.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second, DWORD(DLL_PROCESS_ATTACH));
    EXPECT_EQ(calls[1].second, DWORD(DLL_PROCESS_DETACH));
}

TEST_F(KernelModules, FailuresSayWhy) {
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {Fixture("no_such_module.so"), ERROR_MOD_NOT_FOUND},
        {"", ERROR_MOD_NOT_FOUND},
        {Fixture("libkernel_fixture_bad_module.so"), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLibraryA(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // The table ended with another module's failure, so this load is repeated to make its message
    // the latest.
    LoadLibraryA(Fixture("no_such_module.so").c_str());
    EXPECT_NE(std::string(win32::testkit::LastLoaderMessage()).find("no_such_module.so"), std::string::npos)
        << "the loader's reason is kept for tests";
    EXPECT_TRUE(calls.empty()) << "a module with malformed resources is never attached";
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(KernelModuleFileName, CutAtEverySmallSizeAndAlwaysTerminated) {
    const char* name = "/opt/fx/threshold.so";  // 20 characters
    const DWORD length = DWORD(std::strlen(name));
    HINSTANCE module = win32::testkit::RegisterStaticModule(name, nullptr, 0);
    ASSERT_NE(module, nullptr);
    // With 20 characters, size 20 still cuts: it returns 20 and holds 19 characters. Size 21 is
    // the first that fits, and it returns 20 with no error.
    for (DWORD size = 1; size <= length + 2; ++size) {
        char buffer[32];
        std::memset(buffer, 'Z', sizeof buffer);
        // Cleared in each round, because a round that fits expects no error and would otherwise
        // see one left from a cut.
        SetLastError(ERROR_SUCCESS);
        DWORD result = GetModuleFileNameA(module, buffer, size);
        bool cut = size <= length;
        EXPECT_EQ(result, cut ? size : length) << "size " << size;
        EXPECT_EQ(GetLastError(), DWORD(cut ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS)) << "size " << size;
        EXPECT_EQ(std::string(buffer), std::string(name, cut ? size - 1 : length)) << "size " << size;
        // The largest size is 22, so this index stays inside the 32 bytes.
        EXPECT_EQ(buffer[size], 'Z') << "wrote past size " << size;
    }
    char untouched = 'Z';
    // A size of zero leaves no room even for a terminator, so nothing may be written.
    EXPECT_EQ(GetModuleFileNameA(module, &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'Z');
}

TEST(KernelModuleFileName, NullIsTheProgram) {
    char buffer[PATH_MAX];
    ASSERT_GT(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_NE(std::string(buffer).find("kernel_module_test"), std::string::npos) << buffer;
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
}

TEST(KernelBuiltModule, OpensWithItsResourcesAndExportsOnlyWhatItShould) {
    HMODULE module = LoadLibraryA(BuiltModulePath());
    ASSERT_NE(module, nullptr) << BuiltModulePath() << ": " << win32::testkit::LastLoaderMessage();
    char text[64];
    EXPECT_EQ(LoadStringA(module, 9998, text, sizeof text), 22);
    EXPECT_STREQ(text, "Color Adjust>Threshold");
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
    // The embedded resources and the announcement are not exports.
    EXPECT_EQ(GetProcAddress(module, "fx_resources_begin"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
