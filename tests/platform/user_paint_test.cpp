// The paint cycle: update regions, erase flags, WM_PAINT only when due,
// surfaces, composed captures and the plain look of buttons and statics.
#include "user_test_window.h"

#include "platform/win32/testkit/capture.h"

namespace {

using namespace user_test;
using win32::testkit::MessageSpy;
namespace kit = win32::testkit;

class UserPaint : public WindowTest {
protected:
    // The brushes are deleted after the base class has finished, so they still exist while it
    // tears down.
    void TearDown() override {
        WindowTest::TearDown();
        for (HBRUSH b : brushes_) DeleteObject(b);
    }
    // The fixture keeps the brush and deletes it at the end; tests use the handle and must not
    // delete it themselves.
    HBRUSH Brush(COLORREF c) {
        brushes_.push_back(CreateSolidBrush(c));
        return brushes_.back();
    }
    std::vector<HBRUSH> brushes_;
};

TEST_F(UserPaint, UpdateWindowPaintsOnlyWhatIsInvalid) {
    HWND window = Top(0, 0, 20, 10);
    // Without this the first case, which expects nothing to be invalid, would see the paint due
    // from showing the window.
    kit::PaintAll(window);   // what showing it made invalid
    struct Case {
        const char* what;
        void (*act)(HWND);
        // WM_ERASEBKGND stands after WM_PAINT in the erase case because BeginPaint sends it, from
        // inside the paint handler.
        std::vector<UINT> expected;
        RECT paintRect;
    } cases[] = {
        {"nothing invalid", [](HWND) {}, {}, {}},
        {"whole, no erase", [](HWND w) { InvalidateRect(w, nullptr, FALSE); }, {WM_PAINT}, {0, 0, 20, 10}},
        {"whole, erase", [](HWND w) { InvalidateRect(w, nullptr, TRUE); }, {WM_PAINT, WM_ERASEBKGND}, {0, 0, 20, 10}},
        {"two rects, bounds, clipped",
         [](HWND w) {
             // The region's bounds run from 2,2 to 30,30. Clipped to the 20 by 10 client they
             // become {2, 2, 20, 10}, the rectangle BeginPaint has to report.
             RECT a{2, 2, 4, 4}, b{15, 5, 30, 30};
             InvalidateRect(w, &a, FALSE);
             InvalidateRect(w, &b, FALSE);
         },
         {WM_PAINT},
         {2, 2, 20, 10}},
        {"invalidated then validated",
         [](HWND w) {
             // Validating drops the erase request along with the region, so neither message may
             // follow.
             InvalidateRect(w, nullptr, TRUE);
             ValidateRect(w, nullptr);
         },
         {},
         {}},
        {"outside the client", [](HWND w) { RECT r{30, 30, 40, 40}; InvalidateRect(w, &r, TRUE); }, {}, {}},
    };
    for (const Case& c : cases) {
        // Values no paint rectangle can have here, so a handler that never ran can't pass for a
        // match.
        RECT seen{-1, -1, -1, -1};
        CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m != WM_PAINT) return false;
            PAINTSTRUCT ps;
            // BeginPaint is also what validates the window. A handler that skipped it would leave
            // the region invalid, and the pending check below would fail.
            BeginPaint(w, &ps);
            seen = ps.rcPaint;
            EndPaint(w, &ps);
            return true;
        };
        c.act(window);
        // The spy starts after the window was invalidated, so it records only what UpdateWindow
        // brings about.
        MessageSpy spy(window);
        EXPECT_TRUE(UpdateWindow(window));
        EXPECT_EQ(spy.Codes(), c.expected) << c.what;
        if (!c.expected.empty()) {
            EXPECT_EQ(seen.left, c.paintRect.left) << c.what;
            EXPECT_EQ(seen.top, c.paintRect.top) << c.what;
            EXPECT_EQ(seen.right, c.paintRect.right) << c.what;
            EXPECT_EQ(seen.bottom, c.paintRect.bottom) << c.what;
        }
        EXPECT_FALSE(kit::HasPendingPaint(window)) << c.what;
        spy.Clear();
        UpdateWindow(window);   // painted: nothing more to do
        EXPECT_TRUE(spy.Messages().empty()) << c.what;
    }
}

TEST_F(UserPaint, DefaultEraseFillsWithTheClassBrush) {
    struct Case {
        const char* cls;
        // Either a real brush or a system colour index plus one cast to a handle. The one is added
        // so that index 0 doesn't look like a null brush.
        HBRUSH brush;
        COLORREF expected;
    } cases[] = {
        {"paintsolid", Brush(RGB(10, 20, 30)), RGB(10, 20, 30)},
        {"paintsys", reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Register(c.cls, 0, 0, nullptr, c.brush), 0);
        HWND window = Top(0, 0, 6, 4, c.cls);
        kit::PaintAll(window);
        int w = 0, h = 0;
        std::vector<COLORREF> pixels = kit::SurfacePixels(window, &w, &h);
        // 6 by 4 pixels. Checking the count first keeps the loop below from passing on an empty
        // surface.
        ASSERT_EQ(w * h, 24);
        for (COLORREF p : pixels) EXPECT_EQ(p, c.expected) << c.cls;
    }
}

TEST_F(UserPaint, ShowingAndResizingInvalidateAndSurfacesFollowTheSize) {
    HWND window = Top(0, 0, 8, 8, "testwnd", 0);
    EXPECT_FALSE(kit::HasPendingPaint(window));
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(kit::HasPendingPaint(window));
    kit::PaintAll(window);
    // SWP_NOMOVE makes the two zeros meaningless; only the size 12 by 3 takes effect, which gives
    // the 36 pixels expected below.
    SetWindowPos(window, nullptr, 0, 0, 12, 3, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(kit::HasPendingPaint(window));
    int w = 0, h = 0;
    EXPECT_EQ(kit::SurfacePixels(window, &w, &h).size(), 36u);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 3);
}

TEST_F(UserPaint, HugeWindowsGetBoundedSurfaces) {
    HWND window = Top(0, 0, 100000, 3);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 100000);   // the window keeps its size
    int w = 0, h = 0;
    kit::SurfacePixels(window, &w, &h);
    // Only the surface is limited, and only in the direction that is too large: the width stops at
    // 4096 while the height stays 3.
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 3);
    kit::PaintAll(window);   // drawing past the surface is clipped, not written
}

// The capture is the window with its visible children over it, each
// clipped to its parent; every pixel is checked.
TEST_F(UserPaint, CaptureComposesVisibleChildrenInZOrder) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), white = RGB(255, 255, 255);
    Register("paintred", 0, 0, nullptr, Brush(red));
    Register("paintblue", 0, 0, nullptr, Brush(blue));
    Register("paintgreen", 0, 0, nullptr, Brush(green));
    Register("paintwhite", 0, 0, nullptr, Brush(white));
    HWND top = Top(50, 50, 12, 10, "paintred");
    HWND child = Child(top, 1, 2, 2, 6, 5, "paintblue");
    Child(child, 2, 4, 3, 6, 6, "paintgreen");                // runs past its parent: clipped
    // As large as the top window, so if hidden children were drawn, white would show up all over
    // the capture.
    Child(top, 3, 0, 0, 12, 10, "paintwhite", 0);             // hidden: not shown
    Child(top, 4, 9, 0, 3, 3, "paintwhite");                  // below 'child' in z-order but apart
    kit::PaintAll(top);
    int w = 0, h = 0;
    std::vector<COLORREF> picture = kit::Capture(top, &w, &h);
    ASSERT_EQ(w, 12);
    ASSERT_EQ(h, 10);
    // In the top window's coordinates the blue child covers x 2 to 7 and y 2 to 6. The green one
    // starts at 2 + 4, 2 + 3 = 6,5 and is cut off at its parent's edge, which leaves the 2 by 2
    // pixels at x 6 to 7, y 5 to 6.
    auto expected = [&](int x, int y) {
        if (x >= 2 && x < 8 && y >= 2 && y < 7) return (x >= 6 && y >= 5) ? green : blue;
        if (x >= 9 && y < 3) return white;
        return red;
    };
    // Counts wrong pixels and reports the first five, so that a badly wrong picture doesn't flood
    // the output with 120 failures.
    int misses = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture[y * w + x] != expected(x, y) && ++misses <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << picture[y * w + x];
    // The window's own surface holds only its own pixels.
    EXPECT_EQ(kit::PixelAt(top, 3, 3), red);
    // The width is 12, so column 12 is the first one outside; reading there gives CLR_INVALID, not
    // a colour.
    EXPECT_EQ(kit::PixelAt(top, 12, 0), CLR_INVALID);
}

TEST_F(UserPaint, ButtonsAndStaticsPaintPlainly) {
    HWND top = Top(0, 0, 100, 60);
    HWND push = CreateWindowExA(0, "button", "OK", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, top, nullptr,
                                TestInstance(), nullptr);
    HWND box = CreateWindowExA(0, "button", "Lock", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 20, 40, 13, top,
                               nullptr, TestInstance(), nullptr);
    HWND label = CreateWindowExA(0, "static", "50%", WS_CHILD | WS_VISIBLE, 50, 0, 20, 8, top, nullptr,
                                 TestInstance(), nullptr);
    // Set before painting, so that the first picture already has the mark in it.
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    kit::PaintAll(top);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), frame = GetSysColor(COLOR_WINDOWFRAME);
    // The check box is a 13 by 13 square at the left of its 40 pixel window: 12,12 is its far
    // corner, 1,1 its inside, 6,6 a point on the mark and 20,6 the area beside it. The label has
    // no frame, so its corners show the face.
    struct Case {
        HWND window;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {push, 0, 0, frame},  {push, 19, 9, frame}, {push, 10, 5, face},
        {box, 0, 0, frame},   {box, 12, 12, frame}, {box, 6, 6, GetSysColor(COLOR_WINDOWTEXT)},
        {box, 1, 1, GetSysColor(COLOR_WINDOW)},     {box, 20, 6, face},
        {label, 0, 0, face},  {label, 19, 7, face},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::PixelAt(c.window, c.x, c.y), c.expected) << c.x << "," << c.y;
    // Changing the text or the check repaints at the next update, and only then.
    MessageSpy spy(top, true);
    SetWindowTextA(label, "75%");
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);   // no change, no repaint
    kit::PaintAll(top);
    // Just the label: the box was already checked, and the push button and the top window weren't
    // touched.
    std::vector<Delivery> expected{{label, WM_PAINT}};
    EXPECT_EQ(Deliveries(spy, {WM_PAINT}), expected);
}

}  // namespace
