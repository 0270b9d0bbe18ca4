// The built module driven as a host drives it: loaded by the host's loader
// (LoadLibraryA, its entry points by name), run over in-memory frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../effect/test_frames.h"
#include "effect_module.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "records/fx_records.h"

namespace {

using fxtest::MakeRecord;
using fxtest::ProgressLog;
using kelfrm::MemoryFrame;

// Runs the built module through the function pointers that EffectModule fills in when it loads the
// file. Each test gets a fresh load in SetUp and an unload in TearDown, with the live global
// blocks compared in between. Run takes a row of pixels through begin, apply and end and hands
// back the result, while the tests about failure or parsing call the entry points themselves to
// inspect the record between steps.
class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
        ASSERT_NE(module.query, nullptr);
        // Counted after the load, so blocks the module may take while loading are not mistaken for
        // leaks; TearDown compares before unloading for the same reason.
        blocks = win32::testkit::LiveGlobalBlocks();
    }
    void TearDown() override {
        win32::testkit::ClearAllocFaults();
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
        module.Unload();
    }

    // One run over a one-row frame of 'pixels'; returns the result row.
    std::vector<unsigned char> Run(FRMDATATYPE type, const char* parameters, const std::vector<unsigned char>& pixels) {
        int bpp = kelfrm::BytesPerPixel(type);
        // The pixel bytes must be a whole number of pixels, or the copy below would overrun the
        // row. Three RGB bytes give width 1 and a destination stride of 1 * 3 + 4 = 7, the last
        // four being guard bytes.
        int width = static_cast<int>(pixels.size()) / bpp;
        MemoryFrame src(width, 1, type), dst(width, 1, type, width * bpp + 4);
        std::copy(pixels.begin(), pixels.end(), src.Row(0));
        // Filling the destination with 0xA5 beforehand lets the guard check below catch a write
        // beyond the row's pixels.
        std::fill(dst.Bytes().begin(), dst.Bytes().end(), 0xA5);
        ProgressLog log;
        EffectRecord record = MakeRecord(&src, &dst, type, {0, 0, width - 1, 0}, &log);
        // EXPECT is used here because googletest's ASSERT macros return without a value and do not
        // compile in a function that returns a vector.
        EXPECT_EQ(module.beginEffect(&record, parameters), 1);
        EXPECT_EQ(module.applyEffect(&record), 1);
        EXPECT_EQ(module.endEffect(&record), 1);
        EXPECT_EQ(record.privateData, nullptr);
        for (int g = 0; g < 4; ++g) EXPECT_EQ(dst.Row(0)[width * bpp + g], 0xA5) << "guard byte " << g;
        return std::vector<unsigned char>(dst.Row(0), dst.Row(0) + pixels.size());
    }

    fxhost::EffectModule module;
    size_t blocks = 0;
};

// In the RGB case the levels apply to the bytes in reverse: the first byte uses level3 (75, cut
// 66), so 100 gives 255; the second uses level2 (25, cut 194), so 200 gives 255; the third uses
// level1 (50, cut 130), so 129 gives 0. The cuts are those of the level table in the next test.
TEST_F(LoadedModule, WorkedExamples) {
    // Parameter strings give locked, level1, level2, level3, level4.
    EXPECT_EQ(Run(FRM_DATATYPE_RGB, "0 50 25 75 0", {100, 200, 129}), (std::vector<unsigned char>{255, 255, 0}));
    EXPECT_EQ(Run(FRM_DATATYPE_CMYK, "1 50 50 50 50", {130, 129, 0, 255}),
              (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(Run(FRM_DATATYPE_GREY, "1 100", {0, 2, 3, 200}), (std::vector<unsigned char>{0, 0, 255, 255}));
}

TEST_F(LoadedModule, LevelTableHoldsForEveryValue) {
    const struct {
        const char* parameters;
        // The smallest value that becomes 255. For level 10, 231 gives 0 and 232 gives 255. A cut
        // of 0 turns all values to 255 and 256 turns none, which is how levels from 102 up and
        // negative levels come out.
        int cut;
    } table[] = {
        {"1 0", 255},           {"1 1", 255}, {"1 10", 232}, {"1 25", 194}, {"1 50", 130},       {"1 75", 66},
        {"1 90", 28},           {"1 99", 5},  {"1 100", 3},  {"1 102", 0},  {"1 2147483647", 0}, {"1 -1", 256},
        {"1 -2147483648", 256},
    };
    std::vector<unsigned char> all(256);
    for (int v = 0; v < 256; ++v) all[v] = static_cast<unsigned char>(v);
    for (const auto& row : table) {
        std::vector<unsigned char> out = Run(FRM_DATATYPE_GREY, row.parameters, all);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(out[v], v < row.cut ? 0 : 255) << row.parameters << " value " << v;
    }
    // Level 101 has no cut to put in the table, since each value comes through unchanged.
    EXPECT_EQ(Run(FRM_DATATYPE_GREY, "1 101", all), all) << "level 101 copies the channel";
}

TEST_F(LoadedModule, QueryAndApplyWithoutBegin) {
    QueryRecord out{};
    // Kind 2 is answered without a host record, so null is accepted for it.
    EXPECT_EQ(module.query(2, nullptr, &out), 1);
    EXPECT_EQ(out.answer, 2);
    MemoryFrame src(2, 1, FRM_DATATYPE_GREY), dst(2, 1, FRM_DATATYPE_GREY);
    ProgressLog log;
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 1, 0}, &log);
    EXPECT_EQ(module.applyEffect(&record), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(LoadedModule, ParametersAreReadInTheCodePageOfTheLoad) {
    // 0x82 0x20 is one double-byte character in code page 932, so its
    // second byte does not separate tokens there.
    const char* text = "1 7\x82 9 3 4";
    MemoryFrame src(1, 1, FRM_DATATYPE_GREY), dst(1, 1, FRM_DATATYPE_GREY);
    ProgressLog log;
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 0, 0}, &log);
    ASSERT_EQ(module.beginEffect(&record, text), 1);
    const ThresholdParams* single = static_cast<ThresholdParams*>(record.privateData);
    // In code page 1252 the byte 0x82 stands alone and the space after it separates tokens. The
    // token that starts with 7 reads as 7, and 9, 3 and 4 follow as level2 to level4.
    EXPECT_EQ(single->level1, 7);
    EXPECT_EQ(single->level2, 9);
    EXPECT_EQ(single->level4, 4);
    module.endEffect(&record);
    // The module captures the code page when it is loaded, so it has to be unloaded and loaded
    // again for 932 to take effect. The record was ended first, while the module that made its
    // block was still there.
    module.Unload();

    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    std::string error;
    ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
    ASSERT_EQ(module.beginEffect(&record, text), 1);
    const ThresholdParams* dbcs = static_cast<ThresholdParams*>(record.privateData);
    EXPECT_EQ(dbcs->level1, 7);
    // Now 0x82 swallows the space, so the 9 belongs to the same token as the 7. The next tokens
    // move up one place, 3 to level2 and 4 to level3, and level4, left without a token, is 0.
    EXPECT_EQ(dbcs->level2, 3);
    EXPECT_EQ(dbcs->level3, 4);
    EXPECT_EQ(dbcs->level4, 0);
    module.endEffect(&record);
    // The page outlives this test, so it is put back for those that follow.
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(1252));
}

TEST_F(LoadedModule, OutOfMemoryGivesZeroAndLeaksNothing) {
    MemoryFrame src(2, 1, FRM_DATATYPE_GREY), dst(2, 1, FRM_DATATYPE_GREY);
    dst.Row(0)[0] = dst.Row(0)[1] = 0x5C;
    ProgressLog log;
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 1, 0}, &log);
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(module.beginEffect(&record, "1 50"), 0);
    EXPECT_EQ(record.privateData, nullptr);
    win32::testkit::ClearAllocFaults();
    ASSERT_EQ(module.beginEffect(&record, "1 50"), 1);
    void* params = record.privateData;
    // Armed again after a begin that succeeded, so this failure falls on apply's own allocation.
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(module.applyEffect(&record), 0);
    // The block has to survive, since endEffect below still needs it to bring the count back to
    // the baseline.
    EXPECT_EQ(record.privateData, params);
    EXPECT_EQ(dst.Row(0)[0], 0x5C);
    EXPECT_TRUE(log.calls.empty());
    win32::testkit::ClearAllocFaults();
    module.endEffect(&record);
}

}  // namespace
