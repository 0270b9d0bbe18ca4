// The fills and the border on their own, on a memory bitmap: what each
// covers, and that the DC is left as it was found.
#include "patch/patch_paint.h"

#include <gtest/gtest.h>

#include "module/draw/bitmap_canvas.h"
#include "draw/draw_cache.h"

namespace {

TEST(PatchFill, SolidAndDitheredCoverTheRectangleLessItsRightAndBottomEdges) {
    const unsigned char bytes[3] = {30, 20, 10};  // blue, green, red
    for (int dithered = 0; dithered <= 1; ++dithered) {
        SCOPED_TRACE(dithered);
        BitmapCanvas canvas(8, 6);
        RECT rect = {1, 2, 6, 5};
        FillPatchColor(canvas.dc, &rect, bytes, dithered);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= 1 && x < 6 && y >= 2 && y < 5;
                ASSERT_EQ(canvas.Pixel(x, y), inside ? RGB(10, 20, 30) : kUntouched) << x << "," << y;
            }
        EXPECT_EQ(rect.right, 6);
        EXPECT_EQ(rect.bottom, 5);
    }
}

// The pressed fill draws pattern brushes in the face colour (1 bits) and the
// shadow colour (0 bits), and gives the DC its own colours back.
TEST(PatchFill, PressedFillUsesFaceAndShadowAndRestoresTheColours) {
    BitmapCanvas canvas(4, 2);
    SetBkColor(canvas.dc, RGB(1, 1, 1));
    SetTextColor(canvas.dc, RGB(2, 2, 2));
    RECT rect = {0, 0, 4, 2};
    FillPressed(canvas.dc, &rect, ModuleDrawCache()->checkerBrush);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.Pixel(x, y), GetSysColor((x + y) % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNSHADOW));
    EXPECT_EQ(GetBkColor(canvas.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(2, 2, 2));
}

TEST(PatchBorder, RestoresThePenAndDrawsNothingOutsideTheRectangle) {
    BitmapCanvas canvas(14, 14);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(5, 5, 5));
    HGDIOBJ original = SelectObject(canvas.dc, pen);
    RECT rect = {1, 1, 13, 13};
    DrawPatchBorder(canvas.dc, &rect, 1, 0);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), (HGDIOBJ)pen);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(canvas.Pixel(i, 0), kUntouched);
        EXPECT_EQ(canvas.Pixel(i, 13), kUntouched);
        EXPECT_EQ(canvas.Pixel(0, i), kUntouched);
        EXPECT_EQ(canvas.Pixel(13, i), kUntouched);
    }
    // The frame starts one pixel in from the rectangle's corner.
    EXPECT_EQ(canvas.Pixel(1, 1), kUntouched);
    EXPECT_EQ(canvas.Pixel(2, 1), GetSysColor(COLOR_WINDOWFRAME));
    SelectObject(canvas.dc, original);
    DeleteObject(pen);
}

}  // namespace
