// System colours and metrics, cursors from the system and from the module.
#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "kit/module_under_test.h"
#include "platform/win32/kernel/kernel_res_builder.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/cursor_kit.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/message_boxes.h"
#include "platform/win32/testkit/modules.h"
#include "resources/resource_ids.h"

namespace {

TEST(SystemColours, TheDisplaysLightTheme) {
    struct {
        int index;
        COLORREF colour;
    } cases[] = {
        {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
        {COLOR_BTNFACE, RGB(245, 245, 245)},
        {COLOR_BTNSHADOW, RGB(166, 166, 166)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_3DLIGHT, RGB(227, 227, 227)},
        {COLOR_3DDKSHADOW, RGB(106, 106, 106)},
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_MENU, RGB(245, 245, 245)},
        {-1, 0},
        {31, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
}

TEST(SystemColours, BrushesAreSharedStockObjects) {
    size_t live = win32::testkit::LiveGdiObjects();
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), DWORD(OBJ_BRUSH));  // still there
    EXPECT_EQ(GetSysColorBrush(40), nullptr);
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), live);
}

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

    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(win32::testkit::CurrentCursor(), wait);
    EXPECT_EQ(SetCursor(before), wait);
}

// The module's help cursor, against the picture it is built from.
TEST(Cursors, ModuleCursorHasItsHotSpotAndMasks) {
    HINSTANCE module = StaticModuleInstance();
    HCURSOR help = LoadCursorA(module, MAKEINTRESOURCEA(IDC_HELP_CURSOR));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(IDC_HELP_CURSOR)), help);  // shared
    EXPECT_EQ(LoadCursorA(module, "#30000"), help);                           // the same id spelled as a name
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(IDC_HELP_CURSOR + 1)), nullptr);
    EXPECT_TRUE(DestroyCursor(help));
    auto shape = win32::testkit::CursorShapeOf(help);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->width, 32);
    EXPECT_EQ(shape->height, 32);
    EXPECT_EQ(shape->hotSpot.x, 3);
    EXPECT_EQ(shape->hotSpot.y, 28);

    std::ifstream art(std::string(FX_TEST_SOURCE_DIR) + "/module/resources/help_cursor.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(art, line);) {
        if (line.size() == 32 && line.find_first_not_of("#o.") == std::string::npos) rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 32u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = rows[y][x];
            size_t at = size_t(y) * 32 + x;
            EXPECT_EQ(shape->andMask[at], c == '.' ? 1 : 0) << x << "," << y;
            EXPECT_EQ(shape->xorMask[at], c == 'o' ? 1 : 0) << x << "," << y;
        }
    }
    EXPECT_FALSE(win32::testkit::CursorShapeOf(reinterpret_cast<HCURSOR>(0x1234)).has_value());
}

// A hand-made 16 x 16 cursor: its group names image 7; the image is stored
// bottom row first, with the XOR mask's bottom-left pixel set and the AND
// mask's top row cleared.
struct HandMadeCursor {
    uint16_t groupType = 2;
    uint16_t groupCount = 1;
    uint16_t imageOrdinal = 7;
    uint16_t bitCount = 1;
    size_t cutFromImage = 0;
};

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

HINSTANCE ModuleWith(const HandMadeCursor& c) {
    std::vector<uint8_t> image;
    Put(image, 2, 2);  // hot spot x
    Put(image, 5, 2);  // hot spot y
    for (uint32_t field : {40u, 16u, 32u}) Put(image, field, 4);
    Put(image, 1, 2);
    Put(image, c.bitCount, 2);
    for (int i = 0; i < 6; ++i) Put(image, 0, 4);
    Put(image, 0x000000, 4);  // colour table: black, white
    Put(image, 0xFFFFFF, 4);
    for (int row = 0; row < 16; ++row) Put(image, row == 0 ? 0x80 : 0, 4);         // XOR, bottom row first
    for (int row = 0; row < 16; ++row) Put(image, row == 15 ? 0 : 0xFFFFFFFF, 4);  // AND
    image.resize(image.size() - c.cutFromImage);
    std::vector<uint8_t> group;
    Put(group, 0, 2);
    Put(group, c.groupType, 2);
    Put(group, c.groupCount, 2);
    for (uint32_t word : {16u, 32u, 1u, 1u}) Put(group, word, 2);
    Put(group, uint32_t(image.size()), 4);
    Put(group, 7, 2);
    restest::ResBuilder res;
    res.Add(uint16_t(1), c.imageOrdinal, image).Add(uint16_t(12), uint16_t(1), group);
    static std::deque<std::vector<uint8_t>> kept;  // modules read their resources in place
    kept.push_back(res.bytes());
    return win32::testkit::RegisterStaticModule("cursor_module.dll", kept.back().data(), kept.back().size());
}

TEST(Cursors, HandMadeCursorIsReadTopRowFirst) {
    HINSTANCE module = ModuleWith(HandMadeCursor{});
    ASSERT_NE(module, nullptr);
    auto shape = win32::testkit::CursorShapeOf(LoadCursorA(module, MAKEINTRESOURCEA(1)));
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->width, 16);
    EXPECT_EQ(shape->height, 16);
    EXPECT_EQ(shape->hotSpot.x, 2);
    EXPECT_EQ(shape->hotSpot.y, 5);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(shape->xorMask[y * 16 + x], x == 0 && y == 15 ? 1 : 0) << x << "," << y;
            EXPECT_EQ(shape->andMask[y * 16 + x], y == 0 ? 0 : 1) << x << "," << y;
        }
    }
}

TEST(Cursors, MalformedCursorResourcesLoadNothing) {
    struct {
        const char* what;
        HandMadeCursor cursor;
    } cases[] = {
        {"an icon group", {.groupType = 1}},
        {"an empty group", {.groupCount = 0}},
        {"more entries than the group holds", {.groupCount = 3}},
        {"a missing image", {.imageOrdinal = 9}},
        {"a cut image", {.cutFromImage = 10}},
        {"a colour image", {.bitCount = 4}},
    };
    for (const auto& c : cases) {
        HINSTANCE module = ModuleWith(c.cursor);
        ASSERT_NE(module, nullptr) << c.what;
        EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(1)), nullptr) << c.what;
    }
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
    win32::testkit::ClearMessageBoxes();

    EXPECT_EQ(MessageBoxA(owner, "line 1\nline 2", "Title", MB_ICONINFORMATION | MB_TASKMODAL), IDOK);
    struct {
        UINT flags;
        int answer;
    } buttons[] = {
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNOCANCEL, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& b : buttons) EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, b.flags), b.answer) << b.flags;

    auto boxes = win32::testkit::MessageBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "line 1\nline 2");
    EXPECT_EQ(boxes[0].caption, "Title");
    EXPECT_EQ(boxes[0].flags, UINT(0x2040));
    EXPECT_EQ(boxes[0].focus, focus);
    EXPECT_EQ(boxes[1].text, "");  // a null text is recorded empty
    win32::testkit::ClearMessageBoxes();
    EXPECT_TRUE(win32::testkit::MessageBoxes().empty());
    DestroyWindow(owner);
    UnregisterClassA("sysinfo_box_owner", nullptr);
}

}  // namespace
