// The paint cycle: update regions, erase flags, WM_PAINT only when due,
// surfaces, composed captures and the plain look of buttons and statics.
#include "platform/win32/user/user_test_window.h"

#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/input_kit.h"

namespace {

using namespace user_test;
using win32::testkit::MessageSpy;
namespace kit = win32::testkit;

class UserPaint : public WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        for (HBRUSH b : brushes_) DeleteObject(b);
    }
    HBRUSH Brush(COLORREF c) {
        brushes_.push_back(CreateSolidBrush(c));
        return brushes_.back();
    }
    std::vector<HBRUSH> brushes_;
};

TEST_F(UserPaint, UpdateWindowPaintsOnlyWhatIsInvalid) {
    HWND window = Top(0, 0, 20, 10);
    kit::PaintAll(window);  // what showing it made invalid
    struct Case {
        const char* what;
        void (*act)(HWND);
        std::vector<UINT> expected;
        RECT paintRect;
    } cases[] = {
        {"nothing invalid", [](HWND) {}, {}, {}},
        {"whole, no erase", [](HWND w) { InvalidateRect(w, nullptr, FALSE); }, {WM_PAINT}, {0, 0, 20, 10}},
        {"whole, erase", [](HWND w) { InvalidateRect(w, nullptr, TRUE); }, {WM_PAINT, WM_ERASEBKGND}, {0, 0, 20, 10}},
        {"two rects, bounds, clipped",
         [](HWND w) {
             RECT a{2, 2, 4, 4}, b{15, 5, 30, 30};
             InvalidateRect(w, &a, FALSE);
             InvalidateRect(w, &b, FALSE);
         },
         {WM_PAINT},
         {2, 2, 20, 10}},
        {"invalidated then validated",
         [](HWND w) {
             InvalidateRect(w, nullptr, TRUE);
             ValidateRect(w, nullptr);
         },
         {},
         {}},
        {"outside the client",
         [](HWND w) {
             RECT r{30, 30, 40, 40};
             InvalidateRect(w, &r, TRUE);
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        RECT seen{-1, -1, -1, -1};
        CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m != WM_PAINT) return false;
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            seen = ps.rcPaint;
            EndPaint(w, &ps);
            return true;
        };
        c.act(window);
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
        UpdateWindow(window);  // painted: nothing more to do
        EXPECT_TRUE(spy.Messages().empty()) << c.what;
    }
}

TEST_F(UserPaint, DefaultEraseFillsWithTheClassBrush) {
    struct Case {
        const char* cls;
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
    EXPECT_EQ(client.right, 100000);  // the window keeps its size
    int w = 0, h = 0;
    kit::SurfacePixels(window, &w, &h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 3);
    kit::PaintAll(window);  // drawing past the surface is clipped, not written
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
    Child(child, 2, 4, 3, 6, 6, "paintgreen");     // runs past its parent: clipped
    Child(top, 3, 0, 0, 12, 10, "paintwhite", 0);  // hidden: not shown
    Child(top, 4, 9, 0, 3, 3, "paintwhite");       // below 'child' in z-order but apart
    kit::PaintAll(top);
    int w = 0, h = 0;
    std::vector<COLORREF> picture = kit::Capture(top, &w, &h);
    ASSERT_EQ(w, 12);
    ASSERT_EQ(h, 10);
    auto expected = [&](int x, int y) {
        if (x >= 2 && x < 8 && y >= 2 && y < 7) return (x >= 6 && y >= 5) ? green : blue;
        if (x >= 9 && y < 3) return white;
        return red;
    };
    int misses = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture[y * w + x] != expected(x, y) && ++misses <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << picture[y * w + x];
    // The window's own surface holds only its own pixels.
    EXPECT_EQ(kit::PixelAt(top, 3, 3), red);
    EXPECT_EQ(kit::PixelAt(top, 12, 0), CLR_INVALID);
}

// Whether any pixel of the window's surface inside 'area' has the colour.
bool AnyIn(HWND window, RECT area, COLORREF colour) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (kit::PixelAt(window, x, y) == colour) return true;
    return false;
}

TEST_F(UserPaint, ControlsPaintTheClassicLook) {
    kit::HideFocusCues();
    HWND top = Top(0, 0, 200, 120);
    HWND push =
        CreateWindowExA(0, "button", "OK", WS_CHILD | WS_VISIBLE, 0, 0, 60, 23, top, nullptr, TestInstance(), nullptr);
    HWND def = CreateWindowExA(0, "button", "Go", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 100, 0, 60, 23, top,
                               nullptr, TestInstance(), nullptr);
    HWND box = CreateWindowExA(0, "button", "Lock", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 30, 80, 17, top, nullptr,
                               TestInstance(), nullptr);
    HWND label = CreateWindowExA(0, "static", "50%", WS_CHILD | WS_VISIBLE | SS_RIGHT, 100, 30, 60, 13, top, nullptr,
                                 TestInstance(), nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    for (HWND control : {push, def, box, label})
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    kit::PaintAll(top);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   light = GetSysColor(COLOR_3DLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW), ink = GetSysColor(COLOR_BTNTEXT),
                   window = GetSysColor(COLOR_WINDOW), grey = GetSysColor(COLOR_GRAYTEXT);
    // The check box is 13 x 13, centred on its 12-row label line, which is
    // centred in the client less its last row: rows 1 to 13 of 17.
    struct Case {
        const char* what;
        HWND window;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"button: outer top left", push, 0, 0, white},
        {"button: inner top left", push, 1, 1, light},
        {"button: outer bottom right", push, 59, 22, dark},
        {"button: outer top right", push, 59, 0, dark},
        {"button: inner bottom right", push, 58, 21, shadow},
        {"button: face", push, 5, 5, face},
        {"default button: black frame", def, 0, 0, GetSysColor(COLOR_WINDOWFRAME)},
        {"default button: edge inside it", def, 1, 1, white},
        {"box: outer top left", box, 0, 1, shadow},
        {"box: inner top left", box, 1, 2, dark},
        {"box: outer bottom right", box, 12, 13, white},
        {"box: inner bottom right", box, 11, 12, light},
        {"box: inside", box, 3, 4, window},
        {"box: check mark's top right", box, 9, 4, ink},
        {"box: check mark's tip", box, 5, 10, ink},
        {"box: no mark at the top left", box, 3, 3, window},
        {"label: background", label, 0, 0, face},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::PixelAt(c.window, c.x, c.y), c.expected) << c.what;
    // Captions: "OK" centred in the button, the label right-aligned, the
    // check box's label beside its box.
    EXPECT_TRUE(AnyIn(push, RECT{22, 6, 38, 17}, ink));
    EXPECT_FALSE(AnyIn(push, RECT{3, 3, 20, 20}, ink));
    EXPECT_TRUE(AnyIn(label, RECT{40, 0, 60, 13}, ink));
    EXPECT_FALSE(AnyIn(label, RECT{0, 0, 30, 13}, ink));
    EXPECT_TRUE(AnyIn(box, RECT{17, 0, 45, 17}, ink));

    // Pressed: a shadow frame inside, the face flat.
    SendMessageA(push, BM_SETSTATE, TRUE, 0);
    kit::PaintAll(top);
    EXPECT_EQ(kit::PixelAt(push, 0, 0), shadow);
    EXPECT_EQ(kit::PixelAt(push, 59, 22), shadow);
    EXPECT_EQ(kit::PixelAt(push, 1, 1), face);
    SendMessageA(push, BM_SETSTATE, FALSE, 0);

    // Focus dots once a key has been pressed: every other pixel, from the corner.
    SetFocus(push);
    kit::PaintAll(top);
    EXPECT_EQ(kit::PixelAt(push, 3, 3), face);
    kit::PressKey(VK_SHIFT);
    kit::PaintAll(top);
    EXPECT_EQ(kit::PixelAt(push, 3, 3), face ^ 0xFFFFFF);
    EXPECT_EQ(kit::PixelAt(push, 4, 3), face);
    EXPECT_EQ(kit::PixelAt(push, 5, 3), face ^ 0xFFFFFF);
    SetFocus(box);
    kit::PaintAll(top);
    EXPECT_TRUE(AnyIn(box, RECT{16, 0, 80, 17}, face ^ 0xFFFFFF));
    EXPECT_FALSE(AnyIn(box, RECT{0, 0, 14, 17}, face ^ 0xFFFFFF));

    // Disabled: etched grey text, a grey mark on a face-coloured box.
    SetFocus(nullptr);
    EnableWindow(box, FALSE);
    EnableWindow(label, FALSE);
    kit::PaintAll(top);
    EXPECT_EQ(kit::PixelAt(box, 3, 4), face);
    EXPECT_EQ(kit::PixelAt(box, 9, 4), grey);
    EXPECT_FALSE(AnyIn(box, RECT{17, 0, 80, 17}, ink));
    EXPECT_TRUE(AnyIn(box, RECT{17, 0, 80, 17}, grey));
    EXPECT_TRUE(AnyIn(box, RECT{17, 0, 80, 17}, white));
    EXPECT_TRUE(AnyIn(label, RECT{0, 0, 60, 13}, grey));

    // Changing the text or the check repaints at the next update, and only then.
    MessageSpy spy(top, true);
    SetWindowTextA(label, "75%");
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);  // no change, no repaint
    kit::PaintAll(top);
    std::vector<Delivery> expected{{label, WM_PAINT}};
    EXPECT_EQ(Deliveries(spy, {WM_PAINT}), expected);
    DestroyWindow(top);
    DeleteObject(font);
}

TEST_F(UserPaint, StaticTextAsksItsParentForColoursAndWraps) {
    static HBRUSH answer = nullptr;
    answer = CreateSolidBrush(RGB(0, 0, 200));
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_CTLCOLORSTATIC) return DefWindowProcA(w, m, wp, lp);
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(answer);
    };
    wc.lpszClassName = "user_paint_colour_parent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "user_paint_colour_parent", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HWND label =
        CreateWindowExA(0, "static", "aaa bbb", WS_CHILD | WS_VISIBLE, 0, 0, 30, 40, parent, nullptr, nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    kit::PaintAll(parent);
    EXPECT_EQ(kit::PixelAt(label, 29, 39), RGB(0, 0, 200));
    // "aaa bbb" is wider than 30 pixels: "bbb" goes to the second line, 12 rows down.
    EXPECT_TRUE(AnyIn(label, RECT{0, 0, 30, 12}, RGB(255, 255, 0)));
    EXPECT_TRUE(AnyIn(label, RECT{0, 12, 30, 24}, RGB(255, 255, 0)));
    EXPECT_FALSE(AnyIn(label, RECT{0, 24, 30, 40}, RGB(255, 255, 0)));
    DestroyWindow(parent);
    UnregisterClassA("user_paint_colour_parent", nullptr);
    DeleteObject(font);
    DeleteObject(answer);
}

}  // namespace
