// The built module's drawing objects: made when it is loaded, all deleted
// when it is freed.
#include <gtest/gtest.h>
#include <windows.h>

#include "kit/module_under_test.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

TEST(GdiModule, LoadingAndFreeingTheModuleLeavesNoObjectBehind) {
    size_t before = win32::testkit::LiveGdiObjects();
    for (int round = 0; round < 2; ++round) {
        HMODULE module = LoadLibraryA(BuiltModulePath());
        ASSERT_NE(module, nullptr) << BuiltModulePath();
        // Four brushes and four pens; the pattern's bitmap is gone already.
        EXPECT_EQ(win32::testkit::LiveGdiObjects(), before + 8);
        ASSERT_TRUE(FreeLibrary(module));
        EXPECT_EQ(win32::testkit::LiveGdiObjects(), before);
    }
}

}  // namespace
