// Drawing on a surface: every pixel that should change did, every other did not.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr COLORREF kBlank = RGB(1, 2, 3);

constexpr int kWidth = 16;
constexpr int kHeight = 12;

// Draws on a 16 x 12 bitmap in a memory DC, which paints as a window's DC does.
class SurfaceDraw : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        old = SelectObject(dc, bitmap);
        ASSERT_NE(old, nullptr);
        Blank();
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    void Blank() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, kBlank);
        }
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) pixels.push_back(At(x, y));
        }
        return pixels;
    }

    // Checks every pixel against 'expected' and reports the first few misses.
    void ExpectPixels(const std::function<COLORREF(int, int)>& expected) {
        int misses = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                COLORREF want = expected(x, y), got = At(x, y);
                if (want != got && ++misses <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
                }
            }
        }
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

bool Inside(RECT r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST_F(SurfaceDraw, FillRectPaintsExactlyTheClippedRectangle) {
    const RECT cases[] = {
        {2, 3, 7, 5},     // inside
        {-4, -2, 3, 2},   // over the top left corner
        {12, 9, 40, 30},  // over the bottom right corner
        {5, 5, 5, 9},     // empty: no width
        {8, 6, 4, 2},     // inverted: nothing
        {0, 0, 16, 12},   // the whole surface
    };
    HBRUSH brush = CreateSolidBrush(RGB(200, 10, 20));
    for (const RECT& r : cases) {
        SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        Blank();
        EXPECT_NE(FillRect(dc, &r, brush), 0);
        ExpectPixels([&](int x, int y) { return Inside(r, x, y) ? RGB(200, 10, 20) : kBlank; });
    }
    DeleteObject(brush);
}

TEST_F(SurfaceDraw, FillRectTakesASystemColourIndexPlusOne) {
    RECT r{1, 1, 4, 4};
    EXPECT_NE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), 0);
    ExpectPixels([&](int x, int y) { return Inside(r, x, y) ? GetSysColor(COLOR_BTNFACE) : kBlank; });
}

TEST_F(SurfaceDraw, FillRectRefusesBadHandles) {
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(0x7777770)), 0);
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(0x7777770), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    ExpectPixels([](int, int) { return kBlank; });
}

TEST_F(SurfaceDraw, FrameRectPaintsTheBorderJustInside) {
    const RECT cases[] = {{2, 2, 9, 7}, {3, 3, 4, 4}, {5, 1, 6, 8}, {-3, -3, 4, 4}, {6, 6, 6, 10}};
    for (const RECT& r : cases) {
        SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        Blank();
        EXPECT_NE(FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        ExpectPixels([&](int x, int y) {
            bool edge = Inside(r, x, y) && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
            return edge ? RGB(0, 0, 0) : kBlank;
        });
    }
}

// A monochrome pattern of rows 0xAAAA and 0x5555 is a checkerboard: its 1
// bits (even x on even rows) take the background colour, its 0 bits the text
// colour, wherever the fill starts.
TEST_F(SurfaceDraw, MonochromePatternBrushDrawsTextAndBackgroundColours) {
    WORD rows[16];
    for (int i = 0; i < 16; ++i) rows[i] = i % 2 ? 0x5555 : 0xAAAA;
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 1, rows);
    ASSERT_NE(bitmap, nullptr);
    HBRUSH checker = CreatePatternBrush(bitmap);
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(DeleteObject(bitmap));  // the brush keeps its own copy

    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    const RECT cases[] = {{0, 0, 16, 12}, {3, 5, 11, 10}};
    for (const RECT& r : cases) {
        Blank();
        FillRect(dc, &r, checker);
        ExpectPixels([&](int x, int y) {
            if (!Inside(r, x, y)) return kBlank;
            return (x + y) % 2 == 0 ? RGB(0, 255, 0) : RGB(255, 0, 0);
        });
    }
    DeleteObject(checker);
}

struct LineCase {
    POINT from, to;
};

TEST_F(SurfaceDraw, LineToLeavesTheEndPointUnpaintedInEveryDirection) {
    const LineCase cases[] = {
        {{2, 5}, {10, 5}}, {{10, 5}, {2, 5}}, {{4, 1}, {4, 10}}, {{4, 10}, {4, 1}}, {{1, 1}, {8, 8}},
        {{8, 8}, {1, 1}},  {{1, 9}, {9, 1}},  {{12, 2}, {3, 6}}, {{3, 3}, {3, 3}},  {{-5, 4}, {6, 4}},
    };
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    for (const LineCase& line : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << line.from.x << "," << line.from.y << ") to (" << line.to.x << "," << line.to.y << ")");
        Blank();
        MoveToEx(dc, line.from.x, line.from.y, nullptr);
        EXPECT_TRUE(LineTo(dc, line.to.x, line.to.y));
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(at.x, line.to.x);
        EXPECT_EQ(at.y, line.to.y);
        EXPECT_EQ(At(line.to.x, line.to.y), kBlank);
        bool zeroLength = line.from.x == line.to.x && line.from.y == line.to.y;
        if (!zeroLength && line.from.x >= 0) {
            EXPECT_EQ(At(line.from.x, line.from.y), RGB(0, 0, 255));
        }
        // One pixel per step along the longer axis; of a line that starts off
        // the surface only the steps on it.
        int painted = 0;
        for (COLORREF pixel : Pixels()) painted += pixel == RGB(0, 0, 255);
        int steps = std::max(std::abs(line.to.x - line.from.x), std::abs(line.to.y - line.from.y));
        int offSurface = line.from.x < 0 ? -line.from.x : 0;
        EXPECT_EQ(painted, steps - offSurface);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

TEST_F(SurfaceDraw, AxisAndDiagonalLinesCoverTheSamePixelsBothWays) {
    auto draw = [&](POINT a, POINT b) {
        Blank();
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        return Pixels();
    };
    // Forward a to b (without b) plus b equals backward b to a (without a) plus a.
    const LineCase cases[] = {{{1, 2}, {9, 2}}, {{3, 1}, {3, 9}}, {{1, 1}, {7, 7}}, {{1, 8}, {8, 1}}};
    for (const LineCase& line : cases) {
        auto forward = draw(line.from, line.to);
        forward[line.to.y * 16 + line.to.x] = RGB(0, 0, 0);
        auto backward = draw(line.to, line.from);
        backward[line.from.y * 16 + line.from.x] = RGB(0, 0, 0);
        EXPECT_EQ(forward, backward);
    }
}

TEST_F(SurfaceDraw, NullPenDrawsNothingAndPixelsOutsideAreInvalid) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 15, 11);
    SelectObject(dc, old);
    ExpectPixels([](int, int) { return kBlank; });
    EXPECT_EQ(SetPixel(dc, 16, 0, RGB(9, 9, 9)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 15, 11, RGB(9, 9, 9)), RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(dc, 15, 11), RGB(9, 9, 9));
}

TEST_F(SurfaceDraw, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(Rectangle(dc, 2, 2, 8, 6));
    RECT r{2, 2, 8, 6};
    ExpectPixels([&](int x, int y) {
        if (!Inside(r, x, y)) return kBlank;
        bool edge = x == 2 || x == 7 || y == 2 || y == 5;
        return edge ? RGB(0, 0, 0) : RGB(255, 255, 255);
    });
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

TEST_F(SurfaceDraw, BitBltCopiesBetweenBitmaps) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 3);
    HGDIOBJ old = SelectObject(memory, bitmap);
    ASSERT_NE(old, nullptr);
    RECT all{0, 0, 4, 3};
    HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
    FillRect(memory, &all, brush);
    SetPixel(memory, 0, 0, RGB(250, 0, 0));
    EXPECT_TRUE(BitBlt(dc, 5, 6, 4, 3, memory, 0, 0, SRCCOPY));
    ExpectPixels([&](int x, int y) {
        if (x == 5 && y == 6) return RGB(250, 0, 0);
        return Inside(RECT{5, 6, 9, 9}, x, y) ? RGB(7, 8, 9) : kBlank;
    });
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(brush);
}

}  // namespace
