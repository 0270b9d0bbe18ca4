// The trackbar: set-up messages, clamping, and user input turned into scroll
// notifications to the parent, each sent after the position has changed.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/input_kit.h"
#include "platform/win32/testkit/trackbar_kit.h"

namespace {

namespace kit = win32::testkit;

// One notification as the parent saw it, with the trackbar's position then.
struct Scroll {
    UINT message;
    UINT code;
    UINT high;
    LONG positionThen;
    bool operator==(const Scroll&) const = default;
};

std::vector<Scroll>* recorded = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && recorded) {
        HWND from = reinterpret_cast<HWND>(lParam);
        recorded->push_back(
            Scroll{message, LOWORD(wParam), HIWORD(wParam), static_cast<LONG>(SendMessageA(from, TBM_GETPOS, 0, 0))});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::ostream& operator<<(std::ostream& out, const Scroll& s) {
    return out << "{" << (s.message == WM_HSCROLL ? "H" : "V") << " code " << s.code << " high " << s.high << " pos "
               << s.positionThen << "}";
}

class Trackbar : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "trackbar_test_parent";
        RegisterClassA(&wc);
    }

    void SetUp() override {
        recorded = &scrolls;
        parent = CreateWindowExA(0, "trackbar_test_parent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        slider = Make(TBS_AUTOTICKS | TBS_TOP, 10, 10, 130, 20);
        ASSERT_NE(slider, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        recorded = nullptr;
    }

    // A trackbar 130 pixels wide has more pixels of travel than positions, so
    // that every position can be pointed at.
    HWND Make(DWORD style, int x, int y, int width, int height) {
        return CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(11301), nullptr, nullptr);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(slider, message, wParam, lParam);
    }
    LONG Position() { return static_cast<LONG>(Send(TBM_GETPOS)); }

    HWND parent = nullptr;
    HWND slider = nullptr;
    std::vector<Scroll> scrolls;
};

Scroll H(UINT code, UINT high, LONG pos) { return Scroll{WM_HSCROLL, code, high, pos}; }

TEST_F(Trackbar, DefaultsAndSetUpMessages) {
    struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } steps[] = {
        {TBM_GETRANGEMIN, 0, 0, 0},
        {TBM_GETRANGEMAX, 0, 0, 100},
        {TBM_GETPOS, 0, 0, 0},
        {TBM_GETLINESIZE, 0, 0, 1},
        {TBM_GETPAGESIZE, 0, 0, 20},
        {WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS},
        // The panel's set-up: line size, tick frequency, range, position.
        {TBM_SETLINESIZE, 0, 2, 1},
        {TBM_SETTICFREQ, 10, 0, 0},
        {TBM_SETRANGEMIN, 0, 0, 0},
        {TBM_SETRANGEMAX, 0, 50, 0},
        {TBM_SETPOS, 1, 25, 0},
        {TBM_GETLINESIZE, 0, 0, 2},
        {TBM_GETPOS, 0, 0, 25},
        {TBM_GETRANGEMAX, 0, 0, 50},
        {TBM_GETNUMTICS, 0, 0, 6},
        {TBM_GETPAGESIZE, 0, 0, 10},  // a fifth of the range while unset
        {TBM_SETPAGESIZE, 0, 7, 10},
        {TBM_GETPAGESIZE, 0, 0, 7},
        {TBM_SETRANGEMAX, 0, 100, 0},
        {TBM_GETPAGESIZE, 0, 0, 7},  // once set, it stays
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Send(step.message, step.wParam, step.lParam), step.result) << "message " << step.message;
    }
    EXPECT_TRUE(scrolls.empty());  // messages never notify
}

TEST_F(Trackbar, PositionsAreClampedIntoTheRange) {
    struct {
        UINT message;
        LPARAM value;
        LONG position;
    } cases[] = {
        {TBM_SETPOS, 42, 42},      {TBM_SETPOS, -5, 0}, {TBM_SETPOS, 150, 100},
        {TBM_SETRANGEMAX, 60, 60},  // the position follows the range
        {TBM_SETRANGEMIN, 20, 60}, {TBM_SETPOS, 0, 20}, {TBM_SETRANGEMIN, 40, 40},
    };
    for (const auto& c : cases) {
        Send(c.message, 0, c.value);
        EXPECT_EQ(Position(), c.position) << "message " << c.message << " value " << c.value;
    }
}

TEST_F(Trackbar, SettingTheSamePositionDoesNotRedraw) {
    Send(TBM_SETPOS, TRUE, 30);
    kit::PaintAll(slider);
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    Send(TBM_SETPOS, TRUE, 30);
    Send(TBM_SETPOS, TRUE, 200);
    Send(TBM_SETPOS, TRUE, 100);
    EXPECT_TRUE(kit::HasPendingPaint(slider));  // 30 to 100 changed
    kit::PaintAll(slider);
    Send(TBM_SETPOS, TRUE, 150);  // clamps to 100: no change
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    Send(TBM_SETPOS, FALSE, 40);  // no redraw asked
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    EXPECT_EQ(Position(), 40);
}

TEST_F(Trackbar, KeysMoveByLineAndPageAndToTheEnds) {
    struct {
        UINT key;
        UINT code;
        LONG position;
    } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_DOWN, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 49}, {VK_UP, TB_LINEUP, 49},
        {VK_NEXT, TB_PAGEDOWN, 70},  {VK_PRIOR, TB_PAGEUP, 30},  {VK_HOME, TB_TOP, 0},     {VK_END, TB_BOTTOM, 100},
    };
    SetFocus(slider);
    for (const auto& c : cases) {
        Send(TBM_SETPOS, TRUE, 50);
        scrolls.clear();
        ASSERT_TRUE(kit::PressKey(c.key));
        EXPECT_EQ(scrolls, (std::vector<Scroll>{H(c.code, 0, c.position), H(TB_ENDTRACK, 0, c.position)}))
            << "key " << c.key;
    }
    // At an end the key still notifies, and the position stays in the range.
    scrolls.clear();
    kit::PressKey(VK_NEXT);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{H(TB_PAGEDOWN, 0, 100), H(TB_ENDTRACK, 0, 100)}));
    // Other keys are not the trackbar's.
    scrolls.clear();
    kit::PressKey(VK_SPACE);
    EXPECT_TRUE(scrolls.empty());
}

TEST_F(Trackbar, DraggingTheThumbTracksThenReportsTheFinalPosition) {
    POINT from = kit::ThumbCenter(slider);
    POINT middle = kit::PointForPosition(slider, 15);
    POINT to = kit::PointForPosition(slider, 30);
    ASSERT_TRUE(kit::MouseDown(slider, from.x, from.y));
    EXPECT_TRUE(scrolls.empty());  // pressing the thumb moves nothing
    kit::MouseMove(slider, middle.x, middle.y);
    kit::MouseMove(slider, middle.x, middle.y + 3);  // across the channel: same position, no notification
    kit::MouseMove(slider, to.x, to.y);
    kit::MouseUp(slider, to.x, to.y);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{H(TB_THUMBTRACK, 15, 15), H(TB_THUMBTRACK, 30, 30),
                                            H(TB_THUMBPOSITION, 30, 30), H(TB_ENDTRACK, 0, 30)}));
    EXPECT_EQ(GetFocus(), slider);
    EXPECT_EQ(GetCapture(), nullptr);

    // Every position of the range can be reached by pointing at it.
    for (LONG target : {0L, 1L, 37L, 99L, 100L}) {
        POINT thumb = kit::ThumbCenter(slider);
        POINT there = kit::PointForPosition(slider, target);
        kit::MouseDown(slider, thumb.x, thumb.y);
        kit::MouseMove(slider, there.x, there.y);
        kit::MouseUp(slider, there.x, there.y);
        EXPECT_EQ(Position(), target);
    }
}

// The panel's trackbars are about 90 pixels wide for 101 positions: pointing
// reaches the position the kit says is under the point, within one of the one asked for.
TEST_F(Trackbar, NarrowTrackbarsReachTheNearestPositionThePointerCanShow) {
    HWND narrow = Make(TBS_AUTOTICKS | TBS_TOP, 10, 60, 90, 20);
    for (LONG target : {0L, 1L, 30L, 37L, 50L, 99L, 100L}) {
        POINT thumb = kit::ThumbCenter(narrow);
        POINT there = kit::PointForPosition(narrow, target);
        kit::MouseDown(narrow, thumb.x, thumb.y);
        kit::MouseMove(narrow, there.x, there.y);
        kit::MouseUp(narrow, there.x, there.y);
        LONG reached = static_cast<LONG>(SendMessageA(narrow, TBM_GETPOS, 0, 0));
        EXPECT_EQ(reached, kit::PositionAtPoint(narrow, there)) << target;
        EXPECT_LE(std::abs(reached - target), 1) << target;
    }
    EXPECT_EQ(kit::PositionAtPoint(narrow, kit::PointForPosition(narrow, 0)), 0);
    EXPECT_EQ(kit::PositionAtPoint(narrow, kit::PointForPosition(narrow, 100)), 100);
}

TEST_F(Trackbar, DragOutsideTheWindowStaysAtTheEnds) {
    POINT from = kit::ThumbCenter(slider);
    kit::MouseDown(slider, from.x, from.y);
    kit::MouseMove(slider, 500, from.y);
    EXPECT_EQ(Position(), 100);
    kit::MouseMove(slider, -300, -40);
    EXPECT_EQ(Position(), 0);
    kit::MouseUp(slider, -300, -40);
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls.back(), H(TB_ENDTRACK, 0, 0));
}

TEST_F(Trackbar, ClickingTheChannelPagesTowardThePoint) {
    Send(TBM_SETPOS, TRUE, 50);
    struct {
        LONG pointAt;
        UINT code;
        LONG position;
    } cases[] = {
        {100, TB_PAGEDOWN, 70},
        {0, TB_PAGEUP, 30},  // a whole page
        {62, TB_PAGEDOWN, 62},
        {40, TB_PAGEUP, 40},  // never past the point
    };
    for (const auto& c : cases) {
        Send(TBM_SETPOS, TRUE, 50);
        scrolls.clear();
        POINT at = kit::PointForPosition(slider, c.pointAt);
        ASSERT_TRUE(kit::MouseDown(slider, at.x, at.y));
        EXPECT_EQ(scrolls, (std::vector<Scroll>{H(c.code, 0, c.position)}));
        kit::MouseUp(slider, at.x, at.y);
        EXPECT_EQ(scrolls.back(), H(TB_ENDTRACK, 0, c.position)) << "toward " << c.pointAt;
    }
}

TEST_F(Trackbar, VerticalTrackbarsSendVerticalScrolls) {
    HWND vertical = Make(TBS_VERT, 200, 10, 20, 130);
    SetFocus(vertical);
    kit::PressKey(VK_DOWN);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0], (Scroll{WM_VSCROLL, TB_LINEDOWN, 0, 1}));
    POINT from = kit::ThumbCenter(vertical), to = kit::PointForPosition(vertical, 80);
    EXPECT_EQ(from.x, to.x);
    EXPECT_GT(to.y, from.y);  // the minimum is at the top
    scrolls.clear();
    kit::MouseDown(vertical, from.x, from.y);
    kit::MouseMove(vertical, to.x, to.y);
    kit::MouseUp(vertical, to.x, to.y);
    EXPECT_EQ(SendMessageA(vertical, TBM_GETPOS, 0, 0), 80);
    EXPECT_EQ(scrolls.front(), (Scroll{WM_VSCROLL, TB_THUMBTRACK, 80, 80}));
}

// The greys of the display's trackbar: ticks, the channel's frame and the
// thumb's outline in one, and the thumb's tip.
constexpr COLORREF kTrackGrey = RGB(174, 174, 174), kTipGrey = RGB(191, 191, 191);

TEST_F(Trackbar, PaintsChannelTicksAndThumbWhereItsRectanglesSay) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW);
    Send(TBM_SETTICFREQ, 10);
    Send(TBM_SETPOS, TRUE, 40);
    kit::PaintAll(slider);
    RECT thumb, channel;
    Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // 130 x 20 with ticks on top: the channel 6 pixels in from the ends, from
    // row 15 past the client's bottom; the thumb's centre travels x 9 to 120.
    EXPECT_EQ((std::vector<LONG>{channel.left, channel.top, channel.right, channel.bottom}),
              (std::vector<LONG>{6, 15, 124, 19}));
    const int centre = 9 + 40 * 111 / 100;
    EXPECT_EQ((std::vector<LONG>{thumb.left, thumb.top, thumb.right, thumb.bottom}),
              (std::vector<LONG>{centre - 3, 10, centre + 4, 21}));
    EXPECT_EQ(kit::ThumbCenter(slider).x, centre);
    EXPECT_TRUE(PtInRect(&thumb, kit::ThumbCenter(slider)));
    struct Case {
        const char* what;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"thumb's tip", centre, thumb.top, kTipGrey},
        {"beside the tip", thumb.left, thumb.top, face},
        {"thumb's face", centre, thumb.top + 5, white},
        {"thumb's right side", thumb.right - 1, thumb.top + 6, kTrackGrey},
        {"thumb's left side", thumb.left, thumb.top + 6, white},
        {"right of the thumb", thumb.right, thumb.top + 4, face},
        {"channel's top left", channel.left, channel.top, kTrackGrey},
        {"channel's left side", channel.left, channel.top + 2, kTrackGrey},
        {"channel's right side", channel.right - 1, channel.top + 2, kTrackGrey},
        {"channel inside", channel.left + 1, channel.top + 1, white},
        {"before the channel", channel.left - 1, channel.top + 1, face},
        {"after the channel", channel.right, channel.top + 1, face},
        {"clear of the ticks", kit::PointForPosition(slider, 15).x, 6, face},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::PixelAt(slider, c.x, c.y), c.expected) << c.what;
    // Ticks in the rows above the thumb but one, the end ticks a row longer.
    for (LONG tick = 0; tick <= 100; tick += 10) {
        int x = 9 + static_cast<int>(tick) * 111 / 100;
        for (int y = 4; y <= 9; ++y) {
            bool inked = (y >= 6 && y <= 8) || (y == 5 && tick % 100 == 0);
            EXPECT_EQ(kit::PixelAt(slider, x, y), inked ? kTrackGrey : face) << "tick " << tick << " row " << y;
        }
    }
    // No focus rectangle until the keyboard is used; then dots around the client.
    kit::HideFocusCues();
    SetFocus(slider);
    kit::PaintAll(slider);
    EXPECT_EQ(kit::PixelAt(slider, 0, 0), face);
    kit::PressKey(VK_SHIFT);
    kit::PaintAll(slider);
    EXPECT_EQ(kit::PixelAt(slider, 0, 0), face ^ 0xFFFFFF);
    EXPECT_EQ(kit::PixelAt(slider, 1, 0), face);
    // Disabled: the thumb's face in the face colour, its outline kept.
    EnableWindow(slider, FALSE);
    kit::PaintAll(slider);
    EXPECT_EQ(kit::PixelAt(slider, centre, thumb.top + 5), face);
    EXPECT_EQ(kit::PixelAt(slider, thumb.right - 1, thumb.top + 6), kTrackGrey);
}

TEST_F(Trackbar, ThumbIsShapedAndPlacedForItsStyle) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Each bar is thick enough to show its thumb whole. 'tip' is the thumb's
    // pointed end, or none; ticks stand 2 pixels off the thumb's sides.
    enum Tip { kNone, kTop, kBottom, kLeft, kRight };
    struct Case {
        const char* what;
        DWORD style;
        int width, height;
        RECT across;  // the thumb's extent across the axis, as left/top and right/bottom
        Tip tip;
        bool ticksBefore, ticksAfter;
    } cases[] = {
        {"ticks below", TBS_AUTOTICKS, 130, 30, {0, 5, 0, 16}, kBottom, false, true},
        {"ticks above", TBS_AUTOTICKS | TBS_TOP, 130, 30, {0, 10, 0, 21}, kTop, true, false},
        {"ticks on both sides", TBS_AUTOTICKS | TBS_BOTH, 130, 30, {0, 10, 0, 21}, kNone, true, true},
        {"no ticks", TBS_NOTICKS, 130, 30, {0, 5, 0, 16}, kNone, false, false},
        {"vertical, ticks right", TBS_VERT | TBS_AUTOTICKS, 30, 130, {5, 0, 16, 0}, kRight, false, true},
        {"vertical, ticks left", TBS_VERT | TBS_AUTOTICKS | TBS_LEFT, 30, 130, {10, 0, 21, 0}, kLeft, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND bar = Make(c.style, 10, 40, c.width, c.height);
        SendMessageA(bar, TBM_SETPOS, TRUE, 50);
        kit::PaintAll(bar);
        RECT thumb;
        SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        bool vertical = (c.style & TBS_VERT) != 0;
        int from = vertical ? thumb.left : thumb.top, to = vertical ? thumb.right : thumb.bottom;
        EXPECT_EQ(from, vertical ? c.across.left : c.across.top);
        EXPECT_EQ(to, vertical ? c.across.right : c.across.bottom);
        EXPECT_EQ((vertical ? thumb.bottom - thumb.top : thumb.right - thumb.left), 7);
        int centre = 9 + 50 * 111 / 100;
        auto at = [&](int across, int along) {
            return vertical ? kit::PixelAt(bar, across, along) : kit::PixelAt(bar, along, across);
        };
        bool tipFirst = c.tip == kTop || c.tip == kLeft || c.tip == kNone;  // a flat end is first
        int tipRow = tipFirst ? from : to - 1, endRow = tipFirst ? to - 1 : from;
        if (c.tip != kNone) {
            EXPECT_EQ(at(tipRow, centre), kTipGrey) << "the tip";
            EXPECT_EQ(at(tipRow, centre - 3), face) << "narrow at the tip";
            EXPECT_EQ(at(tipRow, centre + 3), face) << "narrow at the tip";
        } else {
            EXPECT_NE(at(from, centre - 3), face) << "a flat end";
        }
        EXPECT_EQ(at(endRow, centre - 3), kTrackGrey) << "the far end's outline";
        EXPECT_EQ(at(from + 6, centre + 3), kTrackGrey) << "the outline's side";
        // The middle tick, 2 pixels off each side that has ticks.
        int tick = 9 + 50 * 111 / 100;
        EXPECT_EQ(at(from - 2, tick), c.ticksBefore ? kTrackGrey : face) << "ticks before";
        EXPECT_EQ(at(to + 1, tick), c.ticksAfter ? kTrackGrey : face) << "ticks after";
        EXPECT_EQ(at(from - 1, tick), face) << "a gap before the thumb";
        DestroyWindow(bar);
    }
}

TEST_F(Trackbar, KitHelpersRefuseOtherWindows) {
    POINT none = kit::ThumbCenter(parent);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(kit::PointForPosition(nullptr, 5).y, -1);
}

}  // namespace
