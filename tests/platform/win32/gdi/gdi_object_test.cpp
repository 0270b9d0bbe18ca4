// GDI objects: stock objects, selection, deletion and the live-object count.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/testkit/gdi_counts.h"

namespace {

using win32::testkit::LiveGdiObjects;

// Exercises GDI objects through their handles: tests create, select and delete them, then check
// return values. Those about object lifetime take LiveGdiObjects() as a baseline and compare it at
// the end, so a leaked object or a lost stock object shows as a difference whatever was alive
// before. Device contexts have a count of their own, and the selection test checks both. The
// Rectangles tests are plain RECT arithmetic and need no DC or handle.
TEST(GdiObjects, StockObjectsHaveTheirKindsAndAreNeverDeleted) {
    struct {
        int number;
        DWORD kind;
    } cases[] = {
        {WHITE_BRUSH, OBJ_BRUSH}, {LTGRAY_BRUSH, OBJ_BRUSH}, {GRAY_BRUSH, OBJ_BRUSH},      {DKGRAY_BRUSH, OBJ_BRUSH},
        {BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},   {WHITE_PEN, OBJ_PEN},         {BLACK_PEN, OBJ_PEN},
        {NULL_PEN, OBJ_PEN},      {SYSTEM_FONT, OBJ_FONT},   {DEFAULT_GUI_FONT, OBJ_FONT},
    };
    size_t live = LiveGdiObjects();
    for (const auto& c : cases) {
        HGDIOBJ object = GetStockObject(c.number);
        ASSERT_NE(object, nullptr) << c.number;
        EXPECT_EQ(GetStockObject(c.number), object) << c.number;
        EXPECT_EQ(GetObjectType(object), c.kind) << c.number;
        EXPECT_TRUE(DeleteObject(object)) << c.number;  // harmless, and it stays
        EXPECT_EQ(GetObjectType(object), c.kind) << c.number;
    }
    // Stock numbers have a gap at 9, between NULL_PEN (8) and OEM_FIXED_FONT (10).
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(LiveGdiObjects(), live);
}

TEST(GdiObjects, LiveCountFollowsCreationAndDeletion) {
    size_t live = LiveGdiObjects();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    // CreateBitmap rows are padded to 16 bits, so 8 one-bit pixels take 2 bytes, and 8 rows take
    // 16.
    BYTE bits[2 * 8] = {};
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH pattern = CreatePatternBrush(bitmap);
    EXPECT_EQ(LiveGdiObjects(), live + 4);
    GetSysColorBrush(COLOR_BTNFACE);  // system brushes are the system's
    EXPECT_EQ(LiveGdiObjects(), live + 4);
    // The bitmap goes before the pattern brush made from it, so the brush must still be deletable
    // without it. The casts give the list a single element type.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(bitmap),
                           static_cast<HGDIOBJ>(pattern)}) {
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_FALSE(DeleteObject(object));  // already gone
    }
    EXPECT_EQ(LiveGdiObjects(), live);
}

TEST(GdiObjects, BadArgumentsCreateNothing) {
    size_t live = LiveGdiObjects();
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    // The cast gets a live pen past the compiler, so the refusal has to come from checking the
    // object's kind at run time.
    EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(GetStockObject(BLACK_PEN))), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(LiveGdiObjects(), live);
}

// Each kind of object is refused deletion while a DC has it selected, and
// deleted once it is selected out again.
TEST(GdiObjects, DeleteObjectRefusesWhatADCHasSelected) {
    size_t dcs = win32::testkit::LiveDeviceContexts();
    HDC window = CreateCompatibleDC(nullptr);
    HDC memory = CreateCompatibleDC(window);
    // Taken after both DCs exist, so anything they bring with them is already in the baseline.
    size_t live = LiveGdiObjects();
    struct {
        HDC dc;
        HGDIOBJ object;
    } cases[] = {
        {window, CreateSolidBrush(RGB(9, 9, 9))},
        {window, CreatePen(PS_SOLID, 1, RGB(9, 9, 9))},
        {memory, CreateCompatibleBitmap(window, 2, 2)},
    };
    for (const auto& c : cases) {
        // The previous object must be kept: selecting it back is what releases c.object for
        // deletion.
        HGDIOBJ old = SelectObject(c.dc, c.object);
        ASSERT_NE(old, nullptr);
        EXPECT_FALSE(DeleteObject(c.object));
        // Getting c.object back shows that the refused deletion left it selected.
        EXPECT_EQ(SelectObject(c.dc, old), c.object);
        EXPECT_TRUE(DeleteObject(c.object));
    }
    EXPECT_EQ(LiveGdiObjects(), live);
    // A bitmap lives in one DC at a time.
    HBITMAP bitmap = CreateCompatibleBitmap(window, 2, 2);
    HDC other = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    // Deleting the DC frees what it had selected.
    EXPECT_NE(old, nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    // This succeeds although the bitmap was never selected out: deleting its DC ended the
    // selection that would have blocked it.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(window));
    EXPECT_EQ(win32::testkit::LiveDeviceContexts(), dcs);
}

TEST(GdiObjects, ColoursAndModeReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetTextColor(dc, RGB(7, 8, 9)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(7, 8, 9));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteDC(dc);
    // CLR_INVALID has its high byte set, which RGB() never does, so it can't be mistaken for a
    // previous colour.
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);  // the DC is gone
}

TEST(Rectangles, PointsOnTheRightAndBottomEdgesAreOutside) {
    RECT r;
    SetRect(&r, 2, 3, 6, 8);
    // With left 2, top 3, right 6 and bottom 8, the points inside have x from 2 to 5 and y from 3
    // to 7; {5, 7} is the last of them.
    struct {
        POINT point;
        BOOL inside;
    } cases[] = {
        {{2, 3}, TRUE}, {{5, 7}, TRUE}, {{6, 3}, FALSE}, {{2, 8}, FALSE}, {{1, 4}, FALSE}, {{3, 2}, FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(PtInRect(&r, c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(Rectangles, InflateOffsetIntersectAndEmptiness) {
    RECT r{2, 3, 6, 8};
    // A negative amount moves every side inwards: 2, 3, 6, 8 becomes 3, 4, 5, 7.
    InflateRect(&r, -1, -1);
    RECT shrunk{3, 4, 5, 7};
    EXPECT_TRUE(EqualRect(&r, &shrunk));
    OffsetRect(&r, 10, -4);
    EXPECT_EQ(r.left, 13);
    EXPECT_EQ(r.top, 0);
    RECT a{0, 0, 4, 4}, b{2, 2, 9, 9}, c{4, 0, 8, 4}, out;
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(out.left, 2);
    EXPECT_EQ(out.right, 4);
    EXPECT_FALSE(IntersectRect(&out, &a, &c));  // touching edges do not meet
    // out held {2, 2, 4, 4} from the first intersection, so a failed one must overwrite it with an
    // empty rectangle.
    EXPECT_TRUE(IsRectEmpty(&out));
    // Right (1) lies left of left (5); one inverted axis is enough, though the height is a
    // positive 4.
    RECT inverted{5, 5, 1, 9};
    EXPECT_TRUE(IsRectEmpty(&inverted));
    CopyRect(&out, &b);
    EXPECT_EQ(out.bottom, 9);
}

}  // namespace
