// The dithered fill covers exactly its rectangle, right and bottom edges
// included, and its pattern averages to the colour. The layer's surfaces are
// true colour, where the pattern is the colour itself in every pixel.
#include "draw/dither_fill.h"

#include <gtest/gtest.h>

#include "bitmap_canvas.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

struct FillCase {
    const char* what;
    RECT rect;  // right and bottom inclusive
    COLORREF colour;
    RECT covered;  // what must change, right and bottom exclusive
};

const int kWidth = 10;
const int kHeight = 8;

const FillCase kCases[] = {
    {"inner rectangle", {2, 1, 5, 4}, RGB(200, 100, 50), {2, 1, 6, 5}},
    {"one pixel", {3, 3, 3, 3}, RGB(0, 0, 0), {3, 3, 4, 4}},
    {"one row", {0, 7, 9, 7}, RGB(255, 255, 255), {0, 7, 10, 8}},
    {"whole canvas", {0, 0, 9, 7}, RGB(17, 34, 51), {0, 0, 10, 8}},
    {"clipped at the top left", {-3, -2, 1, 1}, RGB(9, 8, 7), {0, 0, 2, 2}},
    {"right before left", {5, 1, 4, 4}, RGB(255, 0, 0), {0, 0, 0, 0}},
    {"bottom above top", {1, 5, 4, 4}, RGB(255, 0, 0), {0, 0, 0, 0}},
};

TEST(DitherFill, CoversExactlyItsRectangleWithTheColourItself) {
    for (const FillCase& c : kCases) {
        SCOPED_TRACE(c.what);
        BitmapCanvas canvas(kWidth, kHeight);
        DitherFill(canvas.dc, &c.rect, c.colour);
        long long sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                POINT p = {x, y};
                COLORREF pixel = canvas.Pixel(x, y);
                if (!PtInRect(&c.covered, p)) {
                    EXPECT_EQ(pixel, kUntouched) << "outside at " << x << "," << y;
                    continue;
                }
                // True colour: every pixel of the pattern is the colour.
                EXPECT_EQ(pixel, c.colour) << "inside at " << x << "," << y;
                sum[0] += GetRValue(pixel), sum[1] += GetGValue(pixel), sum[2] += GetBValue(pixel);
                ++count;
            }
        }
        if (count) {
            EXPECT_EQ(sum[0], (long long)GetRValue(c.colour) * count);
            EXPECT_EQ(sum[1], (long long)GetGValue(c.colour) * count);
            EXPECT_EQ(sum[2], (long long)GetBValue(c.colour) * count);
        }
    }
}

TEST(DitherFill, LeavesNoObjectBehindAndIgnoresMissingArguments) {
    BitmapCanvas canvas(4, 4);
    size_t before = win32::testkit::LiveGdiObjects();
    RECT rect = {0, 0, 3, 3};
    DitherFill(canvas.dc, &rect, RGB(1, 1, 1));
    DitherFill(canvas.dc, nullptr, RGB(1, 1, 1));
    DitherFill(nullptr, &rect, RGB(1, 1, 1));
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), before);
    EXPECT_EQ(canvas.Pixel(3, 3), RGB(1, 1, 1));
}

}  // namespace
