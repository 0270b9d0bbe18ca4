// Global memory: fixed and movable blocks, lock counts, handles from
// addresses, sizes, zero filling, bad handles and injected faults.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/win32/testkit/faults.h"

namespace {

// Checks global memory blocks along the path of allocate, lock, look up by address, unlock and
// free, with a leak check round each test. SetUp records how many blocks are live and TearDown
// expects the same number, so a test has to free whatever it allocates, including the blocks that
// survive an injected fault.
class KernelMemory : public ::testing::Test {
protected:
    void SetUp() override { live_ = win32::testkit::LiveGlobalBlocks(); }
    void TearDown() override {
        // TearDown runs even when an ASSERT ends the test early, so a fault still armed is removed
        // here before the next test allocates.
        win32::testkit::ClearAllocFaults();
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), live_) << "a block leaked";
    }
    size_t live_ = 0;
};

TEST_F(KernelMemory, MovableBlocksCountTheirLocks) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 48);
    ASSERT_NE(memory, nullptr);
    void* address = GlobalLock(memory);
    ASSERT_NE(address, nullptr);
    EXPECT_NE(address, memory) << "a movable handle is not an address";
    EXPECT_EQ(GlobalLock(memory), address);
    EXPECT_EQ(GlobalHandle(address), memory);
    EXPECT_EQ(GlobalSize(memory), 48u);
    // The two locks brought the count to 2. Unlocking returns TRUE while a lock remains (2 to 1),
    // then FALSE at 0, and a further call must still return FALSE.
    EXPECT_TRUE(GlobalUnlock(memory)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(memory)) << "now unlocked";
    EXPECT_FALSE(GlobalUnlock(memory)) << "not locked at all";
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST_F(KernelMemory, FixedBlocksAreTheirAddresses) {
    struct Case {
        UINT flags;
        SIZE_T bytes;
        bool zeroed;
    } cases[] = {{GMEM_FIXED, 16, false}, {GPTR, 100, true}, {GHND, 100, true}, {GMEM_FIXED, 0, false}};
    for (const Case& c : cases) {
        HGLOBAL memory = GlobalAlloc(c.flags, c.bytes);
        ASSERT_NE(memory, nullptr);
        auto bytes = static_cast<unsigned char*>(GlobalLock(memory));
        ASSERT_NE(bytes, nullptr) << "even an empty block has an address";
        // GMEM_FIXED is 0 and can't be tested as a bit, so a fixed block is one without
        // GMEM_MOVEABLE. GHND is the movable case here and skips the check.
        if (!(c.flags & GMEM_MOVEABLE)) {
            EXPECT_EQ(static_cast<void*>(bytes), memory);
        }
        EXPECT_EQ(GlobalSize(memory), c.bytes);
        if (c.zeroed) {
            for (SIZE_T i = 0; i < c.bytes; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
        // Writes the full requested size, after the zero check so as not to spoil it; the
        // zero-byte case writes nothing.
        std::memset(bytes, 0xAB, c.bytes);
        GlobalUnlock(memory);
        EXPECT_EQ(GlobalFree(memory), nullptr);
    }
}

TEST_F(KernelMemory, BadHandlesAreRefused) {
    int local = 0;
    // A readable address that GlobalAlloc never returned.
    HGLOBAL bogus = &local;
    EXPECT_EQ(GlobalLock(bogus), nullptr);
    EXPECT_EQ(GlobalSize(bogus), 0u);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalFree(bogus), bogus) << "failure returns the handle";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(memory), nullptr);
    // Nothing is allocated since the first free, so the old handle value can't have been given out
    // again.
    EXPECT_EQ(GlobalFree(memory), memory) << "freed twice";
    EXPECT_EQ(GlobalLock(memory), nullptr);
}

TEST_F(KernelMemory, FaultsFailTheChosenAllocations) {
    win32::testkit::FailGlobalAllocAt(2);
    HGLOBAL first = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 4), nullptr);
    HGLOBAL third = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_NE(third, nullptr);
    // The failed call counts as well: success, failure, success makes 3.
    EXPECT_EQ(win32::testkit::GlobalAllocCalls(), 3);
    GlobalFree(first);
    GlobalFree(third);

    // Arming again restarts the count, so the very next call is number 1. With true the failure
    // lasts, and all three calls below fail until the faults are cleared.
    win32::testkit::FailGlobalAllocAt(1, true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), nullptr);
    win32::testkit::ClearAllocFaults();
    HGLOBAL after = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(after, nullptr);
    GlobalFree(after);
}

TEST_F(KernelMemory, ThreadsAllocateAndFreeTogether) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                // Odd rounds are movable and even ones fixed, with sizes from 0 to 499 bytes.
                HGLOBAL memory = GlobalAlloc(i % 2 ? GMEM_MOVEABLE : GMEM_FIXED, SIZE_T(i));
                void* address = GlobalLock(memory);
                // ADD_FAILURE lets the round go on to unlock and free; an ASSERT would return from
                // the lambda and leak the block.
                if (GlobalHandle(address) != memory) ADD_FAILURE() << "handle lost";
                GlobalUnlock(memory);
                GlobalFree(memory);
            }
        });
    }
    // Joining comes before TearDown counts the blocks, and a std::thread destroyed while still
    // joinable would end the program.
    for (auto& thread : threads) thread.join();
}

}  // namespace
