// The live-host interface: input at screen points through the layer's
// routing, the windows changed since the last frame, composed pictures,
// cursor images and a host's own message boxes.
#include "platform/win32/user/user_test_window.h"

#include <algorithm>

#include "platform/win32/testkit/message_boxes.h"
#include "win32/live.h"

namespace {

using namespace user_test;
using win32::testkit::MessageSpy;
namespace live = win32::live;

class LiveHost : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top_ = Top(100, 50, 100, 80, "testwnd", WS_VISIBLE);
        child_ = Child(top_, 1, 10, 10, 40, 30);
        live::PaintPending();
        live::TakeChangedWindows();
    }
    void TearDown() override {
        live::SetMessageBoxHandler(nullptr, nullptr);
        WindowTest::TearDown();
    }
    static bool Lists(const std::vector<HWND>& windows, HWND window) {
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    HWND top_ = nullptr, child_ = nullptr;
};

TEST_F(LiveHost, MouseAtAScreenPointTakesTheRoutingOfUserInput) {
    // The child takes the capture on its button down, so the move far
    // outside it still reaches it, at a negative client point.
    CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (w == child_ && m == WM_LBUTTONDOWN) SetCapture(w);
        if (w == child_ && m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    MessageSpy spy(child_);
    EXPECT_TRUE(live::DeliverMouse(live::MouseAction::Down, POINT{115, 65}));
    EXPECT_TRUE(live::DeliverMouse(live::MouseAction::Move, POINT{20, 20}));
    EXPECT_TRUE(live::DeliverMouse(live::MouseAction::Up, POINT{20, 20}));
    std::vector<Delivery> expected = {
        {child_, WM_SETCURSOR}, {child_, WM_LBUTTONDOWN}, {child_, WM_MOUSEMOVE}, {child_, WM_LBUTTONUP}};
    EXPECT_EQ(Deliveries(spy, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}), expected);
    auto move = spy.Only(WM_MOUSEMOVE);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(move[0].lParam), 20 - 110);
    EXPECT_EQ(GET_Y_LPARAM(move[0].lParam), 20 - 60);
    // Nothing on the screen there, and no capture: nobody gets it.
    EXPECT_FALSE(live::DeliverMouse(live::MouseAction::Down, POINT{5, 5}));

    EXPECT_FALSE(live::DeliverKey(true, VK_LEFT));  // no focus
    SetFocus(child_);
    MessageSpy keys(child_);
    EXPECT_TRUE(live::DeliverKey(true, VK_LEFT, 3));
    EXPECT_TRUE(live::DeliverKey(false, VK_LEFT));
    ASSERT_EQ(keys.Only(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(keys.Only(WM_KEYDOWN)[0].lParam & 0xFFFF, 3);
    EnableWindow(top_, FALSE);
    EXPECT_FALSE(live::DeliverKey(true, VK_LEFT));
}

TEST_F(LiveHost, ChangedWindowsAreThoseDrawnMovedOrHiddenSinceTheLastFrame) {
    EXPECT_TRUE(live::TakeChangedWindows().empty());
    live::PaintPending();
    EXPECT_TRUE(live::TakeChangedWindows().empty()) << "nothing was invalid";

    InvalidateRect(child_, nullptr, TRUE);
    live::PaintPending();
    std::vector<HWND> painted = live::TakeChangedWindows();
    EXPECT_EQ(painted, std::vector<HWND>{child_});
    EXPECT_TRUE(live::TakeChangedWindows().empty()) << "taken once";

    HDC dc = GetDC(top_);
    ReleaseDC(top_, dc);
    EXPECT_EQ(live::TakeChangedWindows(), std::vector<HWND>{top_});

    SetWindowPos(child_, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(Lists(live::TakeChangedWindows(), child_));
    ShowWindow(child_, SW_HIDE);
    EXPECT_TRUE(Lists(live::TakeChangedWindows(), child_));
    DestroyWindow(child_);
    EXPECT_TRUE(Lists(live::TakeChangedWindows(), child_));
}

TEST_F(LiveHost, EachChangedWindowIsListedOnceHoweverOftenItChanged) {
    // A program that draws, moves and replaces windows all the time between
    // two frames: the list holds each window once, the destroyed ones too.
    std::vector<HWND> made;
    for (int i = 0; i < 200; ++i) {
        HWND w = Child(top_, 100 + i, i % 50, 0, 10, 10);
        for (int j = 0; j < 5; ++j) ReleaseDC(w, GetDC(w));
        SetWindowPos(w, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (i % 2) DestroyWindow(w);
        made.push_back(w);
    }
    for (int j = 0; j < 5; ++j) ReleaseDC(top_, GetDC(top_));
    std::vector<HWND> changed = live::TakeChangedWindows();
    std::vector<HWND> sorted = changed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a window listed twice";
    for (HWND w : made) EXPECT_TRUE(Lists(changed, w)) << w;
    EXPECT_TRUE(Lists(changed, top_));
    EXPECT_EQ(changed.size(), made.size() + 1);
    // Taken, a window is listed again at its next change.
    ReleaseDC(top_, GetDC(top_));
    EXPECT_EQ(live::TakeChangedWindows(), std::vector<HWND>{top_});
}

TEST_F(LiveHost, ReadWindowComposesTheChildrenOverTheSurface) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 100, 80};
    HDC dc = GetDC(top_);
    FillRect(dc, &all, red);
    ReleaseDC(top_, dc);
    dc = GetDC(child_);
    FillRect(dc, &all, blue);
    ReleaseDC(child_, dc);
    int width = 0, height = 0;
    std::vector<COLORREF> picture = live::ReadWindow(top_, &width, &height);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 80);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool inChild = x >= 10 && x < 50 && y >= 10 && y < 40;
            ASSERT_EQ(picture[y * width + x], inChild ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x << "," << y;
        }
    DeleteObject(red);
    DeleteObject(blue);
    EXPECT_TRUE(live::ReadWindow(reinterpret_cast<HWND>(0x7fff0001), &width, &height).empty());
    EXPECT_EQ(width, 0);
}

TEST_F(LiveHost, SystemCursorsAreNamedAndUnknownHandlesRefused) {
    live::CursorImage image;
    ASSERT_TRUE(live::CursorImageOf(LoadCursorA(nullptr, IDC_ARROW), &image));
    EXPECT_EQ(image.systemId, 32512u);
    EXPECT_TRUE(image.andMask.empty());
    EXPECT_FALSE(live::CursorImageOf(reinterpret_cast<HCURSOR>(0x1234), &image));
}

struct BoxCalls {
    int calls = 0;
    std::string text, caption;
    int nestedAnswer = 0;
};

int AnswerNo(void* context, HWND, const char* text, const char* caption, UINT) {
    auto* calls = static_cast<BoxCalls*>(context);
    ++calls->calls;
    calls->text = text;
    calls->caption = caption;
    // A box opened while this one shows gets its first button at once.
    calls->nestedAnswer = MessageBoxA(nullptr, "inner", "inner", MB_OKCANCEL);
    return IDNO;
}

TEST_F(LiveHost, AHostsHandlerAnswersMessageBoxes) {
    win32::testkit::ClearMessageBoxes();
    BoxCalls calls;
    live::SetMessageBoxHandler(AnswerNo, &calls);
    EXPECT_EQ(MessageBoxA(top_, "text", "caption", MB_YESNO), IDNO);
    EXPECT_EQ(calls.calls, 1);
    EXPECT_EQ(calls.text, "text");
    EXPECT_EQ(calls.caption, "caption");
    EXPECT_EQ(calls.nestedAnswer, IDOK);
    EXPECT_EQ(win32::testkit::MessageBoxes().size(), 2u) << "both boxes are recorded";
    live::SetMessageBoxHandler(nullptr, nullptr);
    EXPECT_EQ(MessageBoxA(top_, "text", "caption", MB_YESNO), IDYES);
    EXPECT_EQ(calls.calls, 1);
}

}  // namespace
