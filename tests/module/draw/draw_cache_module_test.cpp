// The module's own cache lives exactly as long as the module: loading it
// creates the eight objects, freeing it deletes them, every time.
#include <windows.h>

#include <gtest/gtest.h>

#include "kit/module_under_test.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

using win32::testkit::LiveGdiObjects;

TEST(DrawCacheModule, LoadingAndFreeingTwiceLeaksNoObject) {
    size_t baseline = LiveGdiObjects();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        HMODULE module = LoadLibraryA(BuiltModulePath());
        ASSERT_NE(module, nullptr) << BuiltModulePath();
        EXPECT_EQ(LiveGdiObjects(), baseline + 8) << "the cache is built at load";
        ASSERT_TRUE(FreeLibrary(module));
        EXPECT_EQ(LiveGdiObjects(), baseline) << "the cache is deleted at unload";
    }
}

}  // namespace
