// The parameter record and its string, both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/module_under_test.h"
#include "platform/win32/testkit/faults.h"
#include "support/module_instance.h"
#include "plugin/threshold_params.h"
#include "support/memory_block.h"

namespace {

// Checks the conversion between the parameter string and the five-integer record.
// ParseThresholdParams fills the record it is given or allocates one, and FormatThresholdParams
// returns a newly allocated string; the caller releases both kinds of block with MemoryBlockFree.
// SetUp supplies the module instance that formatting depends on and notes the number of live
// blocks, which TearDown compares, so a test has to free what it receives.
class Params : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again for each test because the last one clears it, and formatting returns null
        // without it.
        SetModuleInstance(StaticModuleInstance());
        blocks = win32::testkit::LiveGlobalBlocks();
    }
    void TearDown() override {
        win32::testkit::ClearAllocFaults();
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
    }
    size_t blocks = 0;
};

// level3 is stored before level2, while the string lists the levels in number order. From "1 2 3 4
// 5" the 4 therefore lands at offset 8 and the 3 at offset 12.
TEST_F(Params, RecordKeepsItsStoredOrder) {
    static_assert(sizeof(ThresholdParams) == 20, "five int32 fields");
    static_assert(offsetof(ThresholdParams, locked) == 0);
    static_assert(offsetof(ThresholdParams, level1) == 4);
    static_assert(offsetof(ThresholdParams, level3) == 8);
    static_assert(offsetof(ThresholdParams, level2) == 12);
    static_assert(offsetof(ThresholdParams, level4) == 16);
}

// Expected values in the order of the string, not in that of the record.
struct ParseCase {
    const char* text;
    int locked, level1, level2, level3, level4;
};

TEST_F(Params, ParseTable) {
    // Null text gives the defaults, but empty text gives zeros, as do missing tokens. In the last
    // row the tokens are x1, 2y, a quoted pair and 5, which read as 0, 2, 0 and 5, with nothing
    // left for level4.
    const ParseCase cases[] = {
        {nullptr, 1, 50, 50, 50, 50},         {"", 0, 0, 0, 0, 0},
        {"0 10 20 30 40", 0, 10, 20, 30, 40}, {"1 75", 1, 75, 0, 0, 0},
        {"1 2 3 4 5 6 7", 1, 2, 3, 4, 5},     {"  \t1 -5 101 2147483647 -2147483648", 1, -5, 101, INT32_MAX, INT32_MIN},
        {"garbage", 0, 0, 0, 0, 0},           {"x1 2y \"3 4\" 5", 0, 2, 0, 5, 0},
    };
    for (const ParseCase& c : cases) {
        ThresholdParams record;
        // Filled with a pattern so that a field the parser fails to write cannot pass for a zero.
        std::memset(&record, 0x33, sizeof record);
        ASSERT_EQ(ParseThresholdParams(c.text, &record), &record);
        const char* what = c.text ? c.text : "(null)";
        EXPECT_EQ(record.locked, c.locked) << what;
        EXPECT_EQ(record.level1, c.level1) << what;
        EXPECT_EQ(record.level2, c.level2) << what;
        EXPECT_EQ(record.level3, c.level3) << what;
        EXPECT_EQ(record.level4, c.level4) << what;
    }
}

TEST_F(Params, ParseAllocatesWhenNoRecordIsGiven) {
    ThresholdParams* record = ParseThresholdParams("1 2 3 4 5", nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->level4, 5);
    MemoryBlockFree(record);
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(ParseThresholdParams("1 2 3 4 5", nullptr), nullptr);
}

TEST_F(Params, FormatRoundTrips) {
    const char* texts[] = {"1 50 50 50 50", "0 10 20 30 40", "1 -2147483648 2147483647 0 -1"};
    for (const char* text : texts) {
        ThresholdParams record;
        ParseThresholdParams(text, &record);
        char* formatted = FormatThresholdParams(&record);
        ASSERT_NE(formatted, nullptr);
        EXPECT_STREQ(formatted, text);
        HGLOBAL handle = GlobalHandle(formatted);
        // The request of 128 grows to the next multiple of 16. Five 32-bit numbers need at most 60
        // bytes: 55 characters, four blanks and the terminator.
        EXPECT_EQ(GlobalSize(handle), 144u) << "a 128-byte memory block";
        MemoryBlockFree(formatted);
    }
    ThresholdParams defaults;
    ParseThresholdParams(nullptr, &defaults);
    char* formatted = FormatThresholdParams(&defaults);
    EXPECT_STREQ(formatted, "1 50 50 50 50");
    MemoryBlockFree(formatted);
}

TEST_F(Params, FormatFailsWithoutResourcesOrMemory) {
    ThresholdParams record;
    ParseThresholdParams(nullptr, &record);
    EXPECT_EQ(FormatThresholdParams(nullptr), nullptr);
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(FormatThresholdParams(&record), nullptr);
    // The fault is removed first, so that the null result below can come only from the missing
    // instance.
    win32::testkit::ClearAllocFaults();
    SetModuleInstance(nullptr);
    EXPECT_EQ(FormatThresholdParams(&record), nullptr);
}

}  // namespace
