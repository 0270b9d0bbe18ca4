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
    // The high word of wParam. It carries the position for TB_THUMBTRACK and TB_THUMBPOSITION, and
    // the tests expect 0 with the other codes.
    UINT high;
    // Asked from the trackbar while the notification is still being handled, so it shows whether
    // the position changed before or after the parent was told.
    LONG positionThen;
    bool operator==(const Scroll&) const = default;
};

// The window procedure is a free function and can't reach the fixture, so the running test's list
// is passed to it here. It is null between tests, and scroll messages then get the default
// handling.
std::vector<Scroll>* recorded = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && recorded) {
        // For a scroll message sent by a control, lParam is the control's handle. Using it rather
        // than the fixture's slider lets the same procedure serve the extra trackbars some tests
        // make.
        HWND from = reinterpret_cast<HWND>(lParam);
        recorded->push_back(Scroll{message, LOWORD(wParam), HIWORD(wParam),
                                   static_cast<LONG>(SendMessageA(from, TBM_GETPOS, 0, 0))});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lets a failed comparison print readable notifications, such as {H code 5 high 15 pos 15}, in
// place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Scroll& s) {
    return out << "{" << (s.message == WM_HSCROLL ? "H" : "V") << " code " << s.code << " high " << s.high
               << " pos " << s.positionThen << "}";
}

class Trackbar : public ::testing::Test {
protected:
    // The class is registered once for the whole suite; registering the same name again for each
    // test would fail.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "trackbar_test_parent";
        RegisterClassA(&wc);
    }

    void SetUp() override {
        // Set before any window exists, so that no notification can be missed.
        recorded = &scrolls;
        parent = CreateWindowExA(0, "trackbar_test_parent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        slider = Make(TBS_AUTOTICKS | TBS_TOP, 10, 10, 130, 20);
        ASSERT_NE(slider, nullptr);
    }
    void TearDown() override {
        // Destroying the parent takes its trackbars with it, including those a test made itself.
        // The list is let go after that, and before the fixture that owns it ends, so the pointer
        // doesn't outlive the vector.
        DestroyWindow(parent);
        recorded = nullptr;
    }

    // A trackbar 130 pixels wide has more pixels of travel than positions, so
    // that every position can be pointed at.
    HWND Make(DWORD style, int x, int y, int width, int height) {
        return CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(11301), nullptr, nullptr);
    }
    // Speaks to the fixture's slider only. Tests with a trackbar of their own call SendMessageA
    // with its handle.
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
    // The rows run in order on one trackbar and each builds on the state left before it. The size
    // setters return the old value, hence 1 for the new line size 2 and 10 for the new page size
    // 7. The unset page size is range / 5: 100 gives 20, 50 gives 10. Range 0 to 50 with a tick
    // every 10 has ticks at 0, 10, 20, 30, 40 and 50, so 6.
    struct { UINT message; WPARAM wParam; LPARAM lParam; LRESULT result; } steps[] = {
        {TBM_GETRANGEMIN, 0, 0, 0},    {TBM_GETRANGEMAX, 0, 0, 100}, {TBM_GETPOS, 0, 0, 0},
        {TBM_GETLINESIZE, 0, 0, 1},    {TBM_GETPAGESIZE, 0, 0, 20},  {WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS},
        // The panel's set-up: line size, tick frequency, range, position.
        {TBM_SETLINESIZE, 0, 2, 1},    {TBM_SETTICFREQ, 10, 0, 0},   {TBM_SETRANGEMIN, 0, 0, 0},
        {TBM_SETRANGEMAX, 0, 50, 0},   {TBM_SETPOS, 1, 25, 0},
        {TBM_GETLINESIZE, 0, 0, 2},    {TBM_GETPOS, 0, 0, 25},       {TBM_GETRANGEMAX, 0, 0, 50},
        {TBM_GETNUMTICS, 0, 0, 6},     {TBM_GETPAGESIZE, 0, 0, 10},  // a fifth of the range while unset
        {TBM_SETPAGESIZE, 0, 7, 10},   {TBM_GETPAGESIZE, 0, 0, 7},
        {TBM_SETRANGEMAX, 0, 100, 0},  {TBM_GETPAGESIZE, 0, 0, 7},   // once set, it stays
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Send(step.message, step.wParam, step.lParam), step.result) << "message " << step.message;
    }
    EXPECT_TRUE(scrolls.empty());  // messages never notify
}

TEST_F(Trackbar, PositionsAreClampedIntoTheRange) {
    // Each row starts from the position the last one left. After 150 is clamped to 100, a maximum
    // of 60 pulls it to 60, a minimum of 20 leaves it there, setting 0 stops at 20, and a minimum
    // of 40 pushes it up to 40.
    struct { UINT message; LPARAM value; LONG position; } cases[] = {
        {TBM_SETPOS, 42, 42},       {TBM_SETPOS, -5, 0},        {TBM_SETPOS, 150, 100},
        {TBM_SETRANGEMAX, 60, 60},  // the position follows the range
        {TBM_SETRANGEMIN, 20, 60},  {TBM_SETPOS, 0, 20},        {TBM_SETRANGEMIN, 40, 40},
    };
    for (const auto& c : cases) {
        Send(c.message, 0, c.value);
        EXPECT_EQ(Position(), c.position) << "message " << c.message << " value " << c.value;
    }
}

TEST_F(Trackbar, SettingTheSamePositionDoesNotRedraw) {
    Send(TBM_SETPOS, TRUE, 30);
    // Painting first clears whatever is due, so that a pending paint found later can come only
    // from the messages sent after this point.
    kit::PaintAll(slider);
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    Send(TBM_SETPOS, TRUE, 30);
    // 200 is clamped to 100, which is a real change from 30 and makes a paint due. The 100 that
    // follows changes nothing but must not cancel that paint.
    Send(TBM_SETPOS, TRUE, 200);
    Send(TBM_SETPOS, TRUE, 100);
    EXPECT_TRUE(kit::HasPendingPaint(slider));  // 30 to 100 changed
    kit::PaintAll(slider);
    Send(TBM_SETPOS, TRUE, 150);  // clamps to 100: no change
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    // wParam FALSE moves the position without invalidating, so the picture stays old until
    // something else causes a paint.
    Send(TBM_SETPOS, FALSE, 40);  // no redraw asked
    EXPECT_FALSE(kit::HasPendingPaint(slider));
    EXPECT_EQ(Position(), 40);
}

TEST_F(Trackbar, KeysMoveByLineAndPageAndToTheEnds) {
    // Expected positions start from 50 with the default sizes: a line of 1 gives 51 or 49, and a
    // page of 100 / 5 = 20 gives 70 or 30.
    struct { UINT key; UINT code; LONG position; } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_DOWN, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 49},
        {VK_UP, TB_LINEUP, 49},      {VK_NEXT, TB_PAGEDOWN, 70}, {VK_PRIOR, TB_PAGEUP, 30},
        {VK_HOME, TB_TOP, 0},        {VK_END, TB_BOTTOM, 100},
    };
    // PressKey takes no window, so the slider must have the focus to get the keys.
    SetFocus(slider);
    for (const auto& c : cases) {
        // Every key starts again from 50, so a row doesn't depend on the one before it.
        Send(TBM_SETPOS, TRUE, 50);
        scrolls.clear();
        ASSERT_TRUE(kit::PressKey(c.key));
        // One key press gives two notifications: the movement, then TB_ENDTRACK. Both carry 0 in
        // the high word, and the new position is already in place at the first.
        EXPECT_EQ(scrolls, (std::vector<Scroll>{H(c.code, 0, c.position), H(TB_ENDTRACK, 0, c.position)}))
            << "key " << c.key;
    }
    // At an end the key still notifies, and the position stays in the range.
    scrolls.clear();
    // The last row, VK_END, left the position at 100, so this page down has nowhere to go.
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
    // Each change of position while dragging sends TB_THUMBTRACK; the release adds
    // TB_THUMBPOSITION with the final position and then TB_ENDTRACK with 0. The move across the
    // channel leaves no entry.
    EXPECT_EQ(scrolls, (std::vector<Scroll>{H(TB_THUMBTRACK, 15, 15), H(TB_THUMBTRACK, 30, 30),
                                            H(TB_THUMBPOSITION, 30, 30), H(TB_ENDTRACK, 0, 30)}));
    EXPECT_EQ(GetFocus(), slider);
    // The slider takes the mouse capture during a drag and must give it up on release, or later
    // mouse input would still go to it.
    EXPECT_EQ(GetCapture(), nullptr);

    // Every position of the range can be reached by pointing at it.
    for (LONG target : {0L, 1L, 37L, 99L, 100L}) {
        // The thumb has moved since the last round, so its centre is read again. Pressing at the
        // old place would hit the channel and page instead of starting a drag.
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
    // Placed at y 60, clear of the fixture's slider, which covers 10 to 30.
    HWND narrow = Make(TBS_AUTOTICKS | TBS_TOP, 10, 60, 90, 20);
    for (LONG target : {0L, 1L, 30L, 37L, 50L, 99L, 100L}) {
        POINT thumb = kit::ThumbCenter(narrow);
        POINT there = kit::PointForPosition(narrow, target);
        kit::MouseDown(narrow, thumb.x, thumb.y);
        kit::MouseMove(narrow, there.x, there.y);
        kit::MouseUp(narrow, there.x, there.y);
        LONG reached = static_cast<LONG>(SendMessageA(narrow, TBM_GETPOS, 0, 0));
        // With fewer pixels than positions, some neighbours share a pixel and can't both be
        // reached. The result must match the kit's reading of the point exactly, while the
        // distance from the target may be 1.
        EXPECT_EQ(reached, kit::PositionAtPoint(narrow, there)) << target;
        EXPECT_LE(std::abs(reached - target), 1) << target;
    }
    // The ends get no such tolerance: both limits of the range must be reachable even on a narrow
    // trackbar.
    EXPECT_EQ(kit::PositionAtPoint(narrow, kit::PointForPosition(narrow, 0)), 0);
    EXPECT_EQ(kit::PositionAtPoint(narrow, kit::PointForPosition(narrow, 100)), 100);
}

TEST_F(Trackbar, DragOutsideTheWindowStaysAtTheEnds) {
    POINT from = kit::ThumbCenter(slider);
    kit::MouseDown(slider, from.x, from.y);
    // Far beyond the 130 pixel width. The drag goes on outside the window, and the position stops
    // at the end of the range instead of running past it.
    kit::MouseMove(slider, 500, from.y);
    EXPECT_EQ(Position(), 100);
    kit::MouseMove(slider, -300, -40);
    EXPECT_EQ(Position(), 0);
    kit::MouseUp(slider, -300, -40);
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls.back(), H(TB_ENDTRACK, 0, 0));
}

TEST_F(Trackbar, ClickingTheChannelPagesTowardThePoint) {
    Send(TBM_SETPOS, TRUE, 50);
    // From 50 with a page of 20, pointing at 100 gives 70 and pointing at 0 gives 30. Pointing at
    // 62 would also give 70, but the step is cut short at 62; toward 40 it stops at 40 instead of
    // 30.
    struct { LONG pointAt; UINT code; LONG position; } cases[] = {
        {100, TB_PAGEDOWN, 70}, {0, TB_PAGEUP, 30},  // a whole page
        {62, TB_PAGEDOWN, 62},  {40, TB_PAGEUP, 40}, // never past the point
    };
    for (const auto& c : cases) {
        Send(TBM_SETPOS, TRUE, 50);
        scrolls.clear();
        POINT at = kit::PointForPosition(slider, c.pointAt);
        ASSERT_TRUE(kit::MouseDown(slider, at.x, at.y));
        // Checked before the button is released: the page step comes with the press, and
        // TB_ENDTRACK only with the release.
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
    // Down adds one line here too, from 0 to 1, in keeping with a minimum at the top.
    EXPECT_EQ(scrolls[0], (Scroll{WM_VSCROLL, TB_LINEDOWN, 0, 1}));
    POINT from = kit::ThumbCenter(vertical), to = kit::PointForPosition(vertical, 80);
    EXPECT_EQ(from.x, to.x);
    EXPECT_GT(to.y, from.y);  // the minimum is at the top
    scrolls.clear();
    kit::MouseDown(vertical, from.x, from.y);
    kit::MouseMove(vertical, to.x, to.y);
    kit::MouseUp(vertical, to.x, to.y);
    EXPECT_EQ(SendMessageA(vertical, TBM_GETPOS, 0, 0), 80);
    // The press on the thumb sends nothing, so the first entry is the move itself, with 80 in the
    // high word and already in place.
    EXPECT_EQ(scrolls.front(), (Scroll{WM_VSCROLL, TB_THUMBTRACK, 80, 80}));
}

TEST_F(Trackbar, PaintsTheClassicChannelTicksAndThumb) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   dark = GetSysColor(COLOR_3DDKSHADOW), shadow = GetSysColor(COLOR_BTNSHADOW),
                   ink = GetSysColor(COLOR_BTNTEXT);
    Send(TBM_SETTICFREQ, 10);
    Send(TBM_SETPOS, TRUE, 40);
    kit::PaintAll(slider);
    RECT thumb, channel;
    Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    POINT centre = kit::ThumbCenter(slider);
    EXPECT_TRUE(PtInRect(&thumb, centre));
    // The middle column of the thumb. right is one past the last pixel, hence the - 1: left 10 and
    // right 21 cover columns 10 to 20 and give 15, with five columns on either side.
    int tip = (thumb.left + thumb.right - 1) / 2;
    struct Case {
        const char* what;
        int x, y;
        COLORREF expected;
    } cases[] = {
        // Ticks at the top (TBS_TOP), pointing the thumb up at them.
        {"thumb tip", tip, thumb.top, white},
        {"beside the tip", tip - 1, thumb.top, face},
        {"thumb's left side", thumb.left, thumb.bottom - 2, white},
        {"thumb's right side", thumb.right - 1, thumb.bottom - 2, dark},
        {"inside the right side", thumb.right - 2, thumb.bottom - 3, shadow},
        {"thumb's bottom", tip, thumb.bottom - 1, dark},
        {"thumb's face", centre.x, centre.y, face},
        {"channel's sunken top left", channel.left, channel.top, shadow},
        {"channel's inner top", channel.left + 1, channel.top + 1, dark},
        {"channel's bottom", channel.left + 1, channel.bottom - 1, white},
        {"clear of the ticks", kit::PointForPosition(slider, 15).x, 2, face},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::PixelAt(slider, c.x, c.y), c.expected) << c.what;
    for (LONG tick = 0; tick <= 100; tick += 10) {
        POINT at = kit::PointForPosition(slider, tick);
        EXPECT_EQ(kit::PixelAt(slider, at.x, 2), ink) << "tick " << tick;
        // Only 0 and 100 are multiples of 100, so just the two end ticks reach row 0. Row 2 has
        // ink at each of the eleven ticks.
        EXPECT_EQ(kit::PixelAt(slider, at.x, 0), tick % 100 == 0 ? ink : face) << "only the end ticks are longer " << tick;
        // Row 19 is the last one of a trackbar 20 pixels high.
        EXPECT_EQ(kit::PixelAt(slider, at.x, 19), face) << "no tick at the bottom " << tick;
    }
    // No focus rectangle until the keyboard is used; then dots around the client.
    kit::HideFocusCues();
    SetFocus(slider);
    kit::PaintAll(slider);
    EXPECT_EQ(kit::PixelAt(slider, 0, 0), face);
    kit::PressKey(VK_SHIFT);
    kit::PaintAll(slider);
    // The focus rectangle inverts what is under it, so the face 0xC0C0C0 turns into 0x3F3F3F. It
    // is dotted: the corner pixel is inverted and its neighbour is left alone.
    EXPECT_EQ(kit::PixelAt(slider, 0, 0), face ^ 0xFFFFFF);
    EXPECT_EQ(kit::PixelAt(slider, 1, 0), face);
    // Disabled: no dark outline, a checked face.
    EnableWindow(slider, FALSE);
    kit::PaintAll(slider);
    // The thumb rectangle read earlier still holds, since the position hasn't changed. The same
    // two edge pixels that were dark are now in the shadow colour.
    EXPECT_EQ(kit::PixelAt(slider, thumb.right - 1, thumb.bottom - 2), shadow);
    EXPECT_EQ(kit::PixelAt(slider, tip, thumb.bottom - 1), shadow);
    int whites = 0;
    // Scans one row of the face, leaving out two columns at each side for the edges. Asking for at
    // least two white pixels shows the checked pattern without fixing which pixel it starts on.
    for (int x = thumb.left + 2; x < thumb.right - 2; ++x) whites += kit::PixelAt(slider, x, centre.y) == white;
    EXPECT_GE(whites, 2);
}

TEST_F(Trackbar, ThumbIsShapedForItsStyle) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   dark = GetSysColor(COLOR_3DDKSHADOW);
    struct Case {
        const char* what;
        DWORD style;
        bool tipAtTop;     // a one-pixel tip at the top row, else a flat top
        // The same at the bottom row. Both flags are false when there are ticks on both sides or
        // none, which gives a plain rectangle.
        bool tipAtBottom;
    } cases[] = {
        {"ticks below", TBS_AUTOTICKS, false, true},
        {"ticks above", TBS_AUTOTICKS | TBS_TOP, true, false},
        {"ticks on both sides", TBS_AUTOTICKS | TBS_BOTH, false, false},
        {"no ticks", TBS_NOTICKS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND bar = Make(c.style, 10, 40, 130, 24);
        kit::PaintAll(bar);
        RECT thumb;
        SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        int tip = (thumb.left + thumb.right - 1) / 2;
        // On a pointed end the corner lies outside the thumb's shape and shows the face; on a flat
        // end it belongs to the outline. The tip column is part of the outline either way, so its
        // colour is the same in every case.
        EXPECT_EQ(kit::PixelAt(bar, thumb.left, thumb.top), c.tipAtTop ? face : white);
        EXPECT_EQ(kit::PixelAt(bar, tip, thumb.top), white);
        EXPECT_EQ(kit::PixelAt(bar, thumb.left, thumb.bottom - 1), c.tipAtBottom ? face : dark);
        EXPECT_EQ(kit::PixelAt(bar, tip, thumb.bottom - 1), dark);
        // Each bar is made at the same place, so the last one has to go before the next is
        // created.
        DestroyWindow(bar);
    }
}

TEST_F(Trackbar, KitHelpersRefuseOtherWindows) {
    // The parent is a real window but not a trackbar, and the next call has no window at all. Both
    // get -1 as a coordinate instead of a point that a test might go on to click.
    POINT none = kit::ThumbCenter(parent);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(kit::PointForPosition(nullptr, 5).y, -1);
}

}  // namespace
