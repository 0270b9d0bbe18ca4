// User input through the test kit: hit-testing, enabled state, capture,
// double clicks, keys to the focus, and the button control's clicks.
#include "platform/win32/user/user_test_window.h"

#include "platform/win32/testkit/input_kit.h"

namespace {

using namespace user_test;
using win32::testkit::MessageSpy;
namespace kit = win32::testkit;

class InputRouting : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kit::ForgetLastClick();
        top_ = Top(100, 100, 100, 80);
        child_ = Child(top_, 1, 10, 10, 40, 30);
        grandchild_ = Child(child_, 2, 5, 5, 10, 10);
    }
    HWND top_ = nullptr, child_ = nullptr, grandchild_ = nullptr;
};

TEST_F(InputRouting, MouseGoesToTheDeepestVisibleEnabledWindow) {
    HWND hidden = Child(top_, 3, 60, 10, 20, 20, "testwnd", 0);
    HWND under = Child(top_, 4, 60, 10, 20, 20);  // below 'hidden' in z-order
    struct Case {
        HWND clientOf;
        int x, y;
        HWND expected;
    } cases[] = {
        {grandchild_, 1, 1, grandchild_},
        {child_, 1, 1, child_},
        {top_, 1, 1, top_},
        {top_, 65, 15, under},  // the hidden sibling on top is passed over
        {top_, 200, 200, nullptr},
    };
    (void)hidden;
    for (const Case& c : cases) EXPECT_EQ(kit::WindowAt(c.clientOf, c.x, c.y), c.expected) << c.x << "," << c.y;
    MessageSpy spy(nullptr);
    EXPECT_TRUE(kit::MouseDown(grandchild_, 2, 3));
    auto down = spy.Only(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].window, grandchild_);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 2);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 3);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    kit::MouseUp(grandchild_, 2, 3);
}

// A disabled window gets no input, nor do its children; the mouse passes
// through a disabled child to the window beneath it.
TEST_F(InputRouting, DisabledWindowsGetNoInput) {
    struct Case {
        const char* what;
        HWND disable;
        HWND receiver;  // who gets the click on the grandchild's spot; null: nobody
    } cases[] = {
        {"the window itself", nullptr, nullptr},
        {"its parent", nullptr, nullptr},
        {"the top-level window", nullptr, nullptr},
    };
    cases[0].disable = grandchild_, cases[0].receiver = child_;
    cases[1].disable = child_, cases[1].receiver = top_;
    cases[2].disable = top_, cases[2].receiver = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(grandchild_);
        EnableWindow(c.disable, FALSE);
        MessageSpy spy(top_, true);
        EXPECT_EQ(kit::Click(grandchild_, 1, 1), c.receiver != nullptr);
        EXPECT_TRUE(kit::MouseMove(grandchild_, 2, 2) == (c.receiver != nullptr));
        for (const auto& m : spy.Messages()) {
            EXPECT_NE(m.window, grandchild_) << std::hex << m.message;
            if (m.window != c.receiver) {
                EXPECT_NE(m.window, c.disable) << std::hex << m.message;
            }
        }
        if (c.receiver) {
            std::vector<UINT> codes;
            for (const auto& m : spy.To(c.receiver)) codes.push_back(m.message);
            EXPECT_EQ(codes, (std::vector<UINT>{WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP, WM_SETCURSOR,
                                                WM_MOUSEMOVE}));
        }
        // Keys neither: the focus left the disabled tree, and a focus set into it is not served.
        SetFocus(grandchild_);
        EXPECT_FALSE(kit::KeyDown(VK_SPACE));
        EXPECT_EQ(spy.Count(WM_KEYDOWN), 0u);
        EnableWindow(c.disable, TRUE);
    }
}

TEST_F(InputRouting, CaptureGetsTheMouseInItsOwnCoordinates) {
    EXPECT_EQ(SetCapture(grandchild_), nullptr);
    struct Case {
        HWND clientOf;
        int x, y;
        int expectedX, expectedY;  // in the grandchild's client coordinates
    } cases[] = {
        {top_, 0, 0, -15, -15},      // left of and above it
        {top_, 99, 79, 84, 64},      // right of and below it
        {grandchild_, 3, 4, 3, 4},   // inside
        {top_, -50, -60, -65, -75},  // off every window
    };
    MessageSpy spy(nullptr);
    for (const Case& c : cases) EXPECT_TRUE(kit::MouseMove(c.clientOf, c.x, c.y));
    auto moves = spy.Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), std::size(cases));
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].window, grandchild_);
        EXPECT_EQ(GET_X_LPARAM(moves[i].lParam), cases[i].expectedX) << i;
        EXPECT_EQ(GET_Y_LPARAM(moves[i].lParam), cases[i].expectedY) << i;
    }
    EXPECT_EQ(spy.Count(WM_SETCURSOR), 0u);  // the capture holder keeps its cursor
    // Capture moves on with WM_CAPTURECHANGED to the loser.
    EXPECT_EQ(SetCapture(child_), grandchild_);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    std::vector<Delivery> expected{{grandchild_, WM_CAPTURECHANGED}, {child_, WM_CAPTURECHANGED}};
    EXPECT_EQ(Deliveries(spy, {WM_CAPTURECHANGED}), expected);
    EXPECT_EQ(spy.Only(WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(child_));
    EXPECT_EQ(spy.Only(WM_CAPTURECHANGED)[1].lParam, 0);
}

// Double clicks are counted: a second down on the same spot of a
// CS_DBLCLKS window, once; then single again.
TEST_F(InputRouting, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND plain = Child(top_, 5, 60, 10, 20, 20);
    HWND dbl = Child(top_, 6, 60, 40, 20, 20, "testdbl");
    struct Case {
        const char* what;
        HWND window;
        bool forget;  // ForgetLastClick between the clicks
        int secondX;  // where the second click lands
        std::vector<UINT> downs;
    } cases[] = {
        {"CS_DBLCLKS, same spot", dbl, false, 5, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
        {"CS_DBLCLKS, moved away", dbl, false, 15, {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"CS_DBLCLKS, forgotten", dbl, true, 5, {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"no CS_DBLCLKS", plain, false, 5, {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    for (const Case& c : cases) {
        kit::ForgetLastClick();
        MessageSpy spy(c.window);
        kit::Click(c.window, 5, 5);
        if (c.forget) kit::ForgetLastClick();
        kit::Click(c.window, c.secondX, 5);
        kit::Click(c.window, c.secondX, 5);
        EXPECT_EQ(spy.Codes({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), c.downs) << c.what;
        EXPECT_EQ(spy.Count(WM_LBUTTONUP), 3u) << c.what;
    }
}

TEST_F(InputRouting, KeysGoToTheFocusWithRepeatAndReleaseFlags) {
    EXPECT_FALSE(kit::KeyDown(VK_LEFT));  // no focus, nobody
    SetFocus(child_);
    MessageSpy spy(nullptr);
    EXPECT_TRUE(kit::KeyDown(VK_LEFT));
    EXPECT_TRUE(kit::KeyDown(VK_LEFT, 3));
    EXPECT_TRUE(kit::KeyUp(VK_LEFT));
    ASSERT_EQ(spy.Messages().size(), 3u);
    struct Expect {
        UINT message;
        LPARAM flags;
    } expected[] = {{WM_KEYDOWN, 1}, {WM_KEYDOWN, 0x40000003}, {WM_KEYUP, static_cast<LPARAM>(0xC0000001u)}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spy.Messages()[i].window, child_);
        EXPECT_EQ(spy.Messages()[i].message, expected[i].message);
        EXPECT_EQ(spy.Messages()[i].wParam, static_cast<WPARAM>(VK_LEFT));
        EXPECT_EQ(spy.Messages()[i].lParam, expected[i].flags);
    }
}

class ButtonInput : public InputRouting {
protected:
    HWND MakeButton(DWORD kind, DWORD extra = 0) {
        return CreateWindowExA(0, "button", "b", WS_CHILD | WS_VISIBLE | kind | extra, 60, 10, 30, 20, top_,
                               reinterpret_cast<HMENU>(77), TestInstance(), nullptr);
    }
    static size_t Clicks(const MessageSpy& spy, HWND button) {
        size_t n = 0;
        for (const auto& m : spy.Only(WM_COMMAND))
            if (m.wParam == MAKEWPARAM(77, BN_CLICKED) && m.lParam == reinterpret_cast<LPARAM>(button)) ++n;
        return n;
    }
};

TEST_F(ButtonInput, ClicksNotifyTheParentAndOnlyAutomaticKindsToggle) {
    struct Case {
        DWORD kind;
        UINT checkAfterOne;
    } cases[] = {{BS_PUSHBUTTON, BST_UNCHECKED}, {BS_CHECKBOX, BST_UNCHECKED}, {BS_AUTOCHECKBOX, BST_CHECKED}};
    for (const Case& c : cases) {
        HWND button = MakeButton(c.kind);
        MessageSpy spy(top_);
        kit::ForgetLastClick();
        EXPECT_TRUE(kit::Click(button));
        EXPECT_EQ(Clicks(spy, button), 1u) << c.kind;
        EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.checkAfterOne)) << c.kind;
        EXPECT_EQ(GetFocus(), button);
        EXPECT_EQ(GetCapture(), nullptr);
        // The space bar clicks as well, on key up.
        EXPECT_TRUE(kit::KeyDown(VK_SPACE));
        EXPECT_TRUE(kit::KeyDown(VK_SPACE, 2));
        EXPECT_EQ(Clicks(spy, button), 1u);
        EXPECT_TRUE(kit::KeyUp(VK_SPACE));
        EXPECT_EQ(Clicks(spy, button), 2u) << c.kind;
        DestroyWindow(button);
    }
}

TEST_F(ButtonInput, ReleasingOutsideIsNoClick) {
    HWND button = MakeButton(BS_PUSHBUTTON);
    MessageSpy spy(top_);
    struct Case {
        std::vector<POINT> path;  // moves between down at (5, 5) and up at the last point
        size_t clicks;
    } cases[] = {
        {{{40, 5}}, 0},          // out, released out
        {{{40, 5}, {6, 6}}, 1},  // out and back in
        {{{-3, -3}}, 0},         // out to the upper left
    };
    for (const Case& c : cases) {
        spy.Clear();
        kit::ForgetLastClick();
        kit::MouseDown(button, 5, 5);
        EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
        for (POINT p : c.path) kit::MouseMove(button, p.x, p.y);
        kit::MouseUp(button, c.path.back().x, c.path.back().y);
        EXPECT_EQ(Clicks(spy, button), c.clicks);
        EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    }
}

TEST_F(ButtonInput, CheckStateIsSetByMessagesAndClamped) {
    HWND box = MakeButton(BS_CHECKBOX);
    HWND push = MakeButton(BS_PUSHBUTTON);
    struct Case {
        HWND button;
        WPARAM set;
        LRESULT got;
    } cases[] = {
        {box, BST_CHECKED, BST_CHECKED},
        {box, BST_UNCHECKED, BST_UNCHECKED},
        {box, BST_INDETERMINATE, BST_CHECKED},  // a two-state box cannot be indeterminate
        {push, BST_CHECKED, BST_UNCHECKED},     // push buttons have no check
    };
    for (const Case& c : cases) {
        SendMessageA(c.button, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessageA(c.button, BM_GETCHECK, 0, 0), c.got) << c.set;
    }
    EXPECT_EQ(SendMessageA(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(box, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

}  // namespace
