// In-memory frames: rows, strides, clipping through CFrame::BuildLine.
#include <gtest/gtest.h>

#include "kelfrm40/memory_frame.h"

namespace {

using kelfrm::MemoryFrame;

// Checks in-memory frames from two sides: the layout they report (stride, bytes per pixel, row
// addresses) and what BuildLine hands back through the CFrame base, a pointer into the row and a
// clipped pixel count. Each test builds its own frames, so nothing is shared but Type, which turns
// a plain number into the frame's data type.
FRMDATATYPE Type(int code) { return static_cast<FRMDATATYPE>(code); }

TEST(MemoryFrame, RowsFollowTheStrideAndTheDataType) {
    const struct { int type, bpp; } types[] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {4, 4}};
    for (const auto& t : types) {
        // The stride leaves three spare bytes a row, so an address worked out from the width alone
        // would miss: for type 3, row 2 starts at 2 * 18 = 36, not at 30.
        MemoryFrame frame(5, 4, Type(t.type), 5 * t.bpp + 3);
        EXPECT_EQ(frame.BytesPerPixel(), t.bpp);
        EXPECT_EQ(frame.Stride(), 5 * t.bpp + 3);
        EXPECT_EQ(frame.Bytes().size(), static_cast<size_t>(4 * frame.Stride()));
        EXPECT_EQ(frame.Row(2), frame.Bytes().data() + 2 * frame.Stride());
        CFrame* base = &frame;
        int count = 5;
        EXPECT_EQ(base->BuildLine(2, 3, 0, &count), frame.Row(3) + 2 * t.bpp) << t.type;
        EXPECT_EQ(count, 3) << "clipped to what the row holds";
    }
}

TEST(MemoryFrame, StrideBelowThePixelsIsWidened) {
    MemoryFrame frame(4, 2, Type(3), 5);
    EXPECT_EQ(frame.Stride(), 12);
    MemoryFrame empty(-3, -1, Type(0));
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    int count = 1;
    EXPECT_EQ(static_cast<CFrame&>(empty).BuildLine(0, 0, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(MemoryFrame, BuildLineOutsideGivesCountZero) {
    MemoryFrame frame(6, 3, Type(4));
    const struct {
        int x, y, wanted, count;
    } cases[] = {
        {0, 0, 6, 6}, {0, 0, 2, 2},  {5, 2, 6, 1}, {6, 0, 1, 0},  {-1, 0, 6, 0},
        {0, 3, 6, 0}, {0, -1, 6, 0}, {0, 0, 0, 0}, {0, 0, -4, 0},
    };
    for (const auto& c : cases) {
        // The count goes in as the pixels wanted and comes back as those given: x 5 in a row of 6
        // leaves 1.
        int count = c.wanted;
        unsigned char* line = static_cast<CFrame&>(frame).BuildLine(c.x, c.y, 1, &count);
        EXPECT_EQ(count, c.count) << c.x << "," << c.y << " wanted " << c.wanted;
        EXPECT_EQ(line == nullptr, c.count == 0);
    }
    EXPECT_EQ(frame.Row(3), nullptr);
    EXPECT_EQ(frame.Row(-1), nullptr);
}

TEST(MemoryFrame, WrittenRowIsTheFramesAtOnce) {
    MemoryFrame frame(3, 2, Type(0));
    int count = 3;
    unsigned char* line = static_cast<CFrame&>(frame).BuildLine(0, 1, 1, &count);
    line[1] = 200;
    count = 3;
    EXPECT_EQ(static_cast<CFrame&>(frame).BuildLine(0, 1, 0, &count)[1], 200);
    EXPECT_EQ(frame.Row(1)[1], 200);
}

}  // namespace
