// The drawing-object cache: eight objects of the right kinds and colours,
// built over whatever the record held, destroyed only as a whole.
#include "draw/draw_cache.h"

#include <gtest/gtest.h>

#include "bitmap_canvas.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

using win32::testkit::LiveGdiObjects;

COLORREF BrushColour(HBRUSH brush) {
    BitmapCanvas canvas(1, 1);
    RECT one = {0, 0, 1, 1};
    FillRect(canvas.dc, &one, brush);
    return canvas.Pixel(0, 0);
}

COLORREF PenColour(HPEN pen) {
    BitmapCanvas canvas(2, 1);
    HGDIOBJ previous = SelectObject(canvas.dc, pen);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 2, 0);
    SelectObject(canvas.dc, previous);
    return canvas.Pixel(0, 0);
}

TEST(DrawCache, ModuleCacheHoldsTheEightSystemColourObjects) {
    const DrawCache* cache = ModuleDrawCache();
    ASSERT_NE(cache->faceBrush, nullptr);
    const struct {
        const char* what;
        HGDIOBJ object;
        DWORD kind;
        int sysColor;  // -1: the checkerboard
    } objects[] = {
        {"face brush", cache->faceBrush, OBJ_BRUSH, COLOR_BTNFACE},
        {"shadow brush", cache->shadowBrush, OBJ_BRUSH, COLOR_BTNSHADOW},
        {"highlight brush", cache->highlightBrush, OBJ_BRUSH, COLOR_BTNHIGHLIGHT},
        {"checker brush", cache->checkerBrush, OBJ_BRUSH, -1},
        {"face pen", cache->facePen, OBJ_PEN, COLOR_BTNFACE},
        {"shadow pen", cache->shadowPen, OBJ_PEN, COLOR_BTNSHADOW},
        {"highlight pen", cache->highlightPen, OBJ_PEN, COLOR_BTNHIGHLIGHT},
        {"frame pen", cache->framePen, OBJ_PEN, COLOR_WINDOWFRAME},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.what);
        ASSERT_EQ(GetObjectType(o.object), o.kind);
        if (o.sysColor < 0) continue;
        COLORREF drawn = o.kind == OBJ_PEN ? PenColour((HPEN)o.object) : BrushColour((HBRUSH)o.object);
        EXPECT_EQ(drawn, GetSysColor(o.sysColor));
    }
}

// Rows alternate 0xAAAA and 0x5555; a 1 bit shows the background colour and
// a 0 bit the text colour, the leftmost pixel being the high bit.
TEST(DrawCache, CheckerBrushIsAOnePixelCheckerboard) {
    const COLORREF one = RGB(10, 20, 30), zero = RGB(40, 50, 60);
    BitmapCanvas canvas(16, 16);
    SetBkColor(canvas.dc, one);
    SetTextColor(canvas.dc, zero);
    RECT all = {0, 0, 16, 16};
    FillRect(canvas.dc, &all, ModuleDrawCache()->checkerBrush);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas.Pixel(x, y), (x + y) % 2 == 0 ? one : zero) << x << "," << y;
}

TEST(DrawCache, BuildCreatesEightObjectsAndRebuildReplacesThem) {
    size_t before = LiveGdiObjects();
    DrawCache cache = {};
    BuildDrawCache(&cache);
    // Eight, not nine: the checkerboard's bitmap is gone once its brush exists.
    EXPECT_EQ(LiveGdiObjects(), before + 8);
    HBRUSH firstFace = cache.faceBrush;
    BuildDrawCache(&cache);
    EXPECT_EQ(LiveGdiObjects(), before + 8);
    if (firstFace != cache.faceBrush) {
        EXPECT_EQ(GetObjectType(firstFace), 0u) << "the first build survived";
    }
    DestroyDrawCache(&cache);
    EXPECT_EQ(LiveGdiObjects(), before);
    EXPECT_EQ(cache.faceBrush, nullptr);
    EXPECT_EQ(cache.framePen, nullptr);
    DestroyDrawCache(&cache);  // a destroyed record stays as it is
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(DrawCache, DestroyLeavesARecordWithoutFaceBrushAlone) {
    size_t before = LiveGdiObjects();
    DrawCache cache = {};
    cache.framePen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    DestroyDrawCache(&cache);
    EXPECT_EQ(GetObjectType(cache.framePen), (DWORD)OBJ_PEN);
    EXPECT_EQ(LiveGdiObjects(), before + 1);
    DeleteObject(cache.framePen);
    DestroyDrawCache(nullptr);
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
