// System colours and metrics, cursors from the system and from the module.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "kit/module_under_test.h"
#include "platform/win32/testkit/codepage.h"
#include "platform/win32/testkit/cursor.h"
#include "platform/win32/testkit/gdi_objects.h"
#include "platform/win32/testkit/message_boxes.h"

namespace {

// The last two rows ask for indexes outside the colour table, below it and past its end.
// GetSysColor answers 0 for those, the same value as black, so a caller can't tell a bad index
// from a black colour.
TEST(SystemColours, ClassicScheme) {
    struct { int index; COLORREF colour; } cases[] = {
        {COLOR_WINDOWFRAME, RGB(0, 0, 0)},       {COLOR_BTNFACE, RGB(192, 192, 192)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)},   {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_WINDOW, RGB(255, 255, 255)},      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},           {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},    {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
        {-1, 0}, {31, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
}

// The count of live objects is taken before the first brush is asked for, so even that first call
// must leave it unchanged. Asking twice has to give the same handle, not a second brush of the
// same colour.
TEST(SystemColours, BrushesAreSharedStockObjects) {
    size_t live = win32::testkit::LiveGdiObjects();
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    // Deleting a system brush reports success but must not destroy it, since other users hold the
    // same handle. The type query on the next line proves that the handle still works.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), DWORD(OBJ_BRUSH));  // still there
    EXPECT_EQ(GetSysColorBrush(40), nullptr);
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), live);
}

// The double-byte flag follows the ANSI code page: 932 is a double-byte page, 1252 a single-byte
// one. The order matters beyond this test, because 1252 is the page left set when it ends.
TEST(SystemMetrics, VirtualScreenAndDoubleByteFlag) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    EXPECT_NE(GetSystemMetrics(SM_DBCSENABLED), 0);
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(1252));
    EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
}

TEST(Cursors, SystemCursorsAreSharedAndSetCursorReturnsThePrevious) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(123)), nullptr);

    // SetCursor returns the cursor it replaces, so each call checks the one before it: setting
    // wait hands back arrow, and restoring the first cursor hands back wait. Keeping the first
    // result lets the test put the cursor back.
    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(win32::testkit::CurrentCursor(), wait);
    EXPECT_EQ(SetCursor(before), wait);
}

// The module's help cursor, against the picture it is built from.
TEST(Cursors, ModuleCursorHasItsHotSpotAndMasks) {
    HINSTANCE module = StaticModuleInstance();
    HCURSOR help = LoadCursorA(module, MAKEINTRESOURCEA(30000));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(30000)), help);  // shared
    // A name made of # and decimal digits stands for the integer id, so this string must find the
    // same shared cursor as the numeric form.
    EXPECT_EQ(LoadCursorA(module, "#30000"), help);
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(30001)), nullptr);
    // Destroying a shared cursor succeeds without freeing it. The shape is read from the same
    // handle afterwards, so the checks below would fail if the cursor had really gone.
    EXPECT_TRUE(DestroyCursor(help));
    auto shape = win32::testkit::CursorShapeOf(help);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->width, 32);
    EXPECT_EQ(shape->height, 32);
    EXPECT_EQ(shape->hotSpot.x, 3);
    EXPECT_EQ(shape->hotSpot.y, 28);

    std::ifstream art(std::string(FX_TEST_SOURCE_DIR) + "/resources/help_cursor.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(art, line);) {
        // Only lines of exactly 32 picture characters count as rows; anything else in the text
        // file is skipped. If the file can't be opened no rows are gathered, and the size check
        // below stops the test before the rows are indexed.
        if (line.size() == 32 && line.find_first_not_of("#o.") == std::string::npos) rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 32u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = rows[y][x];
            // The masks hold one entry per pixel, row after row from the top, so the hot spot at
            // 3,28 is entry 28 * 32 + 3 = 899.
            size_t at = size_t(y) * 32 + x;
            // The two masks together give the pixel: AND 1 with XOR 0 leaves the screen as it is
            // ('.'), AND 0 with XOR 1 gives white ('o'), and 0 in both gives black ('#').
            EXPECT_EQ(shape->andMask[at], c == '.' ? 1 : 0) << x << "," << y;
            EXPECT_EQ(shape->xorMask[at], c == 'o' ? 1 : 0) << x << "," << y;
        }
    }
    EXPECT_FALSE(win32::testkit::CursorShapeOf(reinterpret_cast<HCURSOR>(0x1234)).has_value());
}

}  // namespace

namespace {

TEST(MessageBoxes, AreRecordedAndAnsweredWithTheFirstButton) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sysinfo_box_owner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND owner = CreateWindowExA(0, "sysinfo_box_owner", "owner", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND focus = CreateWindowExA(0, "sysinfo_box_owner", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(focus, nullptr);
    SetFocus(focus);
    // Starting from an empty record makes the count below exact: one box with an owner and five
    // from the table, six in all.
    win32::testkit::ClearMessageBoxes();

    EXPECT_EQ(MessageBoxA(owner, "line 1\nline 2", "Title", MB_ICONINFORMATION | MB_TASKMODAL), IDOK);
    struct { UINT flags; int answer; } buttons[] = {
        {MB_OKCANCEL, IDOK}, {MB_YESNO, IDYES}, {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& b : buttons) EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, b.flags), b.answer) << b.flags;

    auto boxes = win32::testkit::MessageBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "line 1\nline 2");
    EXPECT_EQ(boxes[0].caption, "Title");
    // MB_ICONINFORMATION is 0x40 and MB_TASKMODAL 0x2000; the flags are recorded combined, just as
    // they were passed.
    EXPECT_EQ(boxes[0].flags, UINT(0x2040));
    EXPECT_EQ(boxes[0].focus, focus);
    EXPECT_EQ(boxes[1].text, "");  // a null text is recorded empty
    win32::testkit::ClearMessageBoxes();
    EXPECT_TRUE(win32::testkit::MessageBoxes().empty());
    // Destroying the owner also destroys its child, and both must be gone first: a class can't be
    // unregistered while a window of it exists.
    DestroyWindow(owner);
    UnregisterClassA("sysinfo_box_owner", nullptr);
}

}  // namespace
