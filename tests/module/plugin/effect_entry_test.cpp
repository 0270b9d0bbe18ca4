// The run phase's entry points and the capability query, linked statically.
#include <gtest/gtest.h>

#include <cstring>

#include "../effect/test_frames.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "records/fx_exports.h"
#include "support/module_instance.h"
#include "plugin/threshold_params.h"
#include "support/code_page.h"

// Calls the module's entry points directly in the test binary, so no loader stands between the
// test and the code. A record passes through FXBeginEffect, FXApplyEffect and FXEndEffect; its
// privateData carries the parameter block from the first to the last, and is null before begin and
// after end. The RunPhase fixture counts live global blocks around each run-phase test, so a begin
// without its end fails there. DllMain is declared here because the lifecycle test plays the
// loader and calls it by hand.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

using fxtest::MakeRecord;
using fxtest::ProgressLog;
using kelfrm::MemoryFrame;

TEST(FXQuery, AnswersTheThreeKnownKinds) {
    HostRecord host{};
    QueryRecord out;
    const struct {
        // Kind 1 weighs the host's capacity against the units asked for: 100 is enough for 2 units
        // and 99 is not, while a capacity of -1 is refused even for 0 units. The return value is 1
        // either way; the verdict is in answer.
        int kind;
        int32_t capacity;
        uint16_t units;
        int result, answer, reserved;
    } cases[] = {
        {0, 0, 0, 1, 1, -7}, {2, 0, 0, 1, 2, -7},  {1, 100, 2, 1, 1, 0},           {1, 99, 2, 1, 0, -7},
        {1, 0, 0, 1, 1, 0},  {1, -1, 0, 1, 0, -7}, {1, INT32_MAX, 65535, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // The 0xF9 fill and the -7 in the reserved fields make writes visible. Kinds 0 and 2 leave
        // both reserved fields at -7, kind 1 sets them to 0 when it says yes and leaves them alone
        // when it says no.
        std::memset(&out, 0xF9, sizeof out);
        out.units = c.units;
        out.reserved1 = out.reserved2 = -7;
        host.capacity = c.capacity;
        EXPECT_EQ(FXQuery(c.kind, &host, &out), c.result) << c.kind << " " << c.capacity;
        EXPECT_EQ(out.answer, c.answer) << c.kind << " " << c.capacity;
        EXPECT_EQ(out.reserved1, c.reserved) << c.kind << " " << c.capacity;
        EXPECT_EQ(out.reserved2, c.reserved) << c.kind << " " << c.capacity;
    }
    for (int kind : {3, -1, 1000}) {
        std::memset(&out, 0xF9, sizeof out);
        // For an unknown kind the whole record is compared with a copy, since the call must return
        // 0 without writing a byte.
        QueryRecord before = out;
        EXPECT_EQ(FXQuery(kind, &host, &out), 0);
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << kind;
    }
}

class RunPhase : public ::testing::Test {
protected:
    // The frames are fixture members and are built before SetUp runs, so whatever they allocate is
    // already in this baseline.
    void SetUp() override { blocks = win32::testkit::LiveGlobalBlocks(); }
    void TearDown() override {
        win32::testkit::ClearAllocFaults();
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
    }
    size_t blocks = 0;
    MemoryFrame src{4, 2, FRM_DATATYPE_GREY};
    MemoryFrame dst{4, 2, FRM_DATATYPE_GREY};
    ProgressLog log;
};

TEST_F(RunPhase, BeginApplyEnd) {
    const unsigned char grey[4] = {0, 2, 3, 200};
    std::memcpy(src.Row(0), grey, 4);
    std::memcpy(src.Row(1), grey, 4);
    // The area's right and bottom edges are inclusive: {0, 0, 3, 1} covers the whole 4 by 2 frame.
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);
    ASSERT_EQ(FXBeginEffect(&record, "1 100 0 0 0"), 1);
    ASSERT_NE(record.privateData, nullptr);
    void* params = record.privateData;
    EXPECT_EQ(FXApplyEffect(&record), 1);
    // Applying must neither free nor replace the block, because the same record is applied again
    // below before it is ended.
    EXPECT_EQ(record.privateData, params);
    // At level 100 the cut lies between 2 and 3, so 0 and 2 become 0 while 3 and 200 become 255.
    // Checking row 1 shows that the area's last row is processed too.
    const unsigned char expected[4] = {0, 0, 255, 255};
    EXPECT_EQ(std::memcmp(dst.Row(1), expected, 4), 0);
    EXPECT_EQ(FXApplyEffect(&record), 1) << "any number of applications";
    EXPECT_EQ(FXEndEffect(&record), 1);
    EXPECT_EQ(record.privateData, nullptr);
}

TEST_F(RunPhase, NullParametersGiveTheDefaults) {
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);
    ASSERT_EQ(FXBeginEffect(&record, nullptr), 1);
    const ThresholdParams* params = static_cast<ThresholdParams*>(record.privateData);
    EXPECT_EQ(params->locked, 1);
    EXPECT_EQ(params->level1, 50);
    EXPECT_EQ(params->level4, 50);
    FXEndEffect(&record);
}

TEST_F(RunPhase, SecondBeginLeavesExactlyOneBlock) {
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);
    ASSERT_EQ(FXBeginEffect(&record, "1 10"), 1);
    // A second begin without an end must not strand the first block: the count stays one above the
    // baseline and the later string's level, 20, is in force.
    ASSERT_EQ(FXBeginEffect(&record, "1 20"), 1);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks + 1);
    EXPECT_EQ(static_cast<ThresholdParams*>(record.privateData)->level1, 20);
    FXEndEffect(&record);
}

TEST_F(RunPhase, ApplyWithoutBeginDoesNothing) {
    // 0x5C is neither of the two values a threshold writes, so any pixel that was touched shows up
    // in the loop below.
    std::memset(dst.Bytes().data(), 0x5C, dst.Bytes().size());
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);
    EXPECT_EQ(FXApplyEffect(&record), 0);
    EXPECT_TRUE(log.calls.empty());
    for (unsigned char b : dst.Bytes()) EXPECT_EQ(b, 0x5C);
    // Ending is harmless with nothing to free and reports 1, even for a null record, whereas begin
    // and apply report 0 when they cannot work.
    EXPECT_EQ(FXEndEffect(&record), 1) << "ending with no parameters";
    EXPECT_EQ(FXApplyEffect(nullptr), 0);
    EXPECT_EQ(FXBeginEffect(nullptr, "1"), 0);
    EXPECT_EQ(FXEndEffect(nullptr), 1);
}

TEST_F(RunPhase, OutOfMemoryEndsCleanly) {
    std::memset(dst.Bytes().data(), 0x5C, dst.Bytes().size());
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);

    // The parameter block.
    win32::testkit::FailGlobalAllocAt(1);
    // Begin's first global allocation is made to fail; privateData must stay null so that a later
    // apply or end does not take it for a block.
    EXPECT_EQ(FXBeginEffect(&record, "1 50"), 0);
    EXPECT_EQ(record.privateData, nullptr);
    win32::testkit::ClearAllocFaults();

    // The map set: the frame, the progress and privateData are untouched.
    ASSERT_EQ(FXBeginEffect(&record, "1 50"), 1);
    void* params = record.privateData;
    // The fault is armed after the successful begin, so the allocation that fails is the first one
    // apply makes.
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(FXApplyEffect(&record), 0);
    win32::testkit::ClearAllocFaults();
    // The parameter block outlives a failed apply and still belongs to the record; the FXEndEffect
    // below frees it.
    EXPECT_EQ(record.privateData, params);
    EXPECT_TRUE(log.calls.empty());
    for (unsigned char b : dst.Bytes()) EXPECT_EQ(b, 0x5C);
    FXEndEffect(&record);
}

TEST(ModuleLifecycle, AttachRecordsTheHandleAndTheCodePage) {
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    // Clearing the handle first proves that the attach call stored it, not an earlier test.
    SetModuleInstance(nullptr);
    EXPECT_EQ(DllMain(StaticModuleInstance(), DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(ModuleInstance(), StaticModuleInstance());
    EXPECT_EQ(CurrentCodePage()->isDoubleByte, 1);
    // The page has to change before the attach call, because that is when it is captured. The
    // second attach must replace the double-byte answer of the first, which shows that the result
    // is not kept from one attach to the next.
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(1252));
    EXPECT_EQ(DllMain(StaticModuleInstance(), DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(CurrentCodePage()->isDoubleByte, 0);
    EXPECT_EQ(DllMain(StaticModuleInstance(), DLL_PROCESS_DETACH, nullptr), TRUE);
}

}  // namespace
