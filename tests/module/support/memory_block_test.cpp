// Memory blocks over global memory: sizes, locking, failure, freeing.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/testkit/faults.h"
#include "support/memory_block.h"

namespace {

// Checks the allocator that returns the address of locked, movable global memory. The tests
// recover the handle from the address to read the real size, and count live global blocks around
// allocation and freeing. TearDown removes any injected fault so that it cannot reach the next
// test.
class MemoryBlocks : public ::testing::Test {
protected:
    void TearDown() override { win32::testkit::ClearAllocFaults(); }
};

TEST_F(MemoryBlocks, SizeIsTheNextMultipleOfSixteenAboveTheRequest) {
    // The size is (request / 16 + 1) * 16, so an exact multiple still grows: 15 gives 16, 16 gives
    // 32 and 128 gives 144. A request of 0 yields a real block.
    const struct { size_t request, size; } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {20, 32}, {128, 144}};
    for (const auto& c : cases) {
        void* block = MemoryBlockAlloc(c.request);
        ASSERT_NE(block, nullptr) << c.request;
        HGLOBAL handle = GlobalHandle(block);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GlobalSize(handle), c.size) << c.request;
        // Movable and locked: the handle is not the address.
        EXPECT_NE((void*)handle, block);
        MemoryBlockFree(block);
    }
}

TEST_F(MemoryBlocks, FreeingReleasesTheGlobalMemory) {
    size_t before = win32::testkit::LiveGlobalBlocks();
    void* block = MemoryBlockAlloc(20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before + 1);
    MemoryBlockFree(block);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before);
    // Freeing null is allowed and changes nothing, so callers need no check of their own.
    MemoryBlockFree(nullptr);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before);
}

TEST_F(MemoryBlocks, AllocationFailureGivesNullAndLeavesNothing) {
    size_t before = win32::testkit::LiveGlobalBlocks();
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(MemoryBlockAlloc(20), nullptr);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before);
}

}  // namespace
