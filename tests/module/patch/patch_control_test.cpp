// The patch control alone, on patches of a plain window: its class, its
// press state machine driven by the test kit's mouse and keys, and what a
// user and the parent see of it: the capture, the focus, the pressed look,
// and the repaints and notifications that the message spy counts.
#include <gtest/gtest.h>

#include <vector>

#include "patch/patch_control.h"
#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/input_kit.h"
#include "platform/win32/testkit/spy.h"
#include "module/dialog/test_windows.h"

namespace {

using win32::testkit::MessageSpy;
namespace kit = win32::testkit;

const DWORD kPlain = WS_TABSTOP;            // pressed by the mouse and the space bar
const DWORD kFlat = WS_TABSTOP | PTS_FLAT;  // pressed by the mouse only

class Patches : public dialogtest::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::ForgetLastClick();
        ASSERT_NE(PatchRegisterClass(StaticModuleInstance(), 0), 0);
    }
    void TearDown() override {
        WindowsTest::TearDown();
        PatchUnregisterClass(StaticModuleInstance());
    }
    // A 20 x 20 patch at (x, 10) of the parent, holding the focus when asked.
    HWND Patch(int id, DWORD style, int x = 10, bool focused = true) {
        HWND patch =
            CreateWindowExA(0, "patch", "", WS_CHILD | WS_VISIBLE | style, x, 10, 20, 20, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), StaticModuleInstance(), nullptr);
        if (focused) SetFocus(patch);
        kit::PaintAll(parent);
        return patch;
    }
    // Whether the patch shows the pressed look as last painted: the inside
    // of these black patches filled with the highlight brush.
    static bool LooksPressed(HWND patch) { return kit::PixelAt(patch, 10, 10) == GetSysColor(COLOR_BTNHIGHLIGHT); }
    // The notification codes the parent received from 'patch', in order.
    static std::vector<int> Codes(const MessageSpy& parentSpy, HWND patch) {
        std::vector<int> codes;
        for (const auto& m : parentSpy.Only(WM_COMMAND))
            if (m.lParam == LPARAM(patch)) codes.push_back(HIWORD(m.wParam));
        return codes;
    }
};

TEST_F(Patches, ClassIsRegisteredOnceWithDoubleClicksAndFourExtraBytes) {
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(StaticModuleInstance(), "patch", &info));
    EXPECT_EQ(info.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(info.cbWndExtra, 4);
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.lpfnWndProc, PatchWndProc);
    EXPECT_EQ(info.hbrBackground, nullptr);
    EXPECT_EQ(info.hCursor, nullptr);
    EXPECT_EQ(PatchRegisterClass(StaticModuleInstance(), 0), 0) << "already registered";
    PatchUnregisterClass(StaticModuleInstance());
    EXPECT_FALSE(GetClassInfoA(StaticModuleInstance(), "patch", &info));
    ASSERT_NE(PatchRegisterClass(StaticModuleInstance(), CS_HREDRAW), 0);
    ASSERT_TRUE(GetClassInfoA(StaticModuleInstance(), "patch", &info));
    EXPECT_EQ(info.style, UINT(CS_DBLCLKS | CS_HREDRAW));
}

// One mouse gesture per row: where the pointer goes while the button is
// down, the repaints that causes, and whether the release is a click.
TEST_F(Patches, MousePressRepaintsOnlyWhenThePointerCrossesTheEdge) {
    struct Step {
        int x, y;
    };
    const struct {
        const char* name;
        std::vector<Step> moves;
        Step up;
        int paints;
        std::vector<int> codes;
    } cases[] = {
        {"click", {}, {10, 10}, 2, {PATCH_CLICKED}},
        {"moves inside", {{2, 2}, {18, 18}, {0, 19}}, {5, 5}, 2, {PATCH_CLICKED}},
        {"out and released outside", {{25, 10}, {40, 10}, {-3, -3}}, {-3, -3}, 3, {}},
        {"out at the right edge", {{20, 10}}, {20, 10}, 3, {}},
        {"out and back", {{-1, 10}, {-5, 10}, {0, 10}}, {1, 1}, 4, {PATCH_CLICKED}},
        {"out, back, out", {{10, 20}, {10, 19}, {10, 25}}, {10, 25}, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND patch = Patch(1, kPlain);
        MessageSpy patchSpy(patch), parentSpy(parent);
        ASSERT_TRUE(kit::MouseDown(patch, 10, 10));
        EXPECT_EQ(GetCapture(), patch);
        EXPECT_TRUE(LooksPressed(patch));
        EXPECT_EQ(patchSpy.Count(WM_PAINT), 1u);
        for (const Step& s : c.moves) kit::MouseMove(patch, s.x, s.y);
        // Pressed-looking exactly while the pointer is inside, which is when a release clicks.
        EXPECT_EQ(LooksPressed(patch), !c.codes.empty());
        kit::MouseUp(patch, c.up.x, c.up.y);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(LooksPressed(patch));
        EXPECT_EQ(patchSpy.Count(WM_PAINT), size_t(c.paints));
        EXPECT_EQ(Codes(parentSpy, patch), c.codes);
        DestroyWindow(patch);
        kit::ForgetLastClick();
    }
}

TEST_F(Patches, APressGivesThePatchTheFocusAndIsIgnoredWhileHeld) {
    HWND other = Patch(2, kPlain, 40);
    HWND patch = Patch(1, kPlain, 10, /*focused=*/false);
    SetFocus(other);
    MessageSpy parentSpy(parent);
    ASSERT_TRUE(kit::MouseDown(patch, 5, 5));
    EXPECT_EQ(GetFocus(), patch);

    // A second down, by mouse or space bar, on this patch or another: nothing.
    MessageSpy patchSpy(patch), otherSpy(other);
    kit::ForgetLastClick();  // a second down, not a double click
    kit::MouseDown(patch, 6, 6);
    SendMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(other, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(GetCapture(), patch);
    EXPECT_EQ(GetFocus(), patch);
    EXPECT_EQ(patchSpy.Count(WM_PAINT), 0u);
    EXPECT_EQ(otherSpy.Count(WM_PAINT), 0u);

    // A space-bar release ends a press begun with the mouse, and the other
    // patch can be pressed again.
    kit::KeyUp(VK_SPACE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED}));
    EXPECT_TRUE(Codes(parentSpy, other).empty());
    kit::ForgetLastClick();
    ASSERT_TRUE(kit::MouseDown(other, 5, 5));
    EXPECT_EQ(GetCapture(), other);
    EXPECT_EQ(GetFocus(), other);
    kit::MouseUp(other, 5, 5);
}

TEST_F(Patches, SpaceBarPressesOncePerHoldAndTakesTheCapture) {
    HWND patch = Patch(1, kPlain);
    MessageSpy patchSpy(patch), parentSpy(parent);
    kit::KeyDown(VK_SPACE);
    kit::KeyDown(VK_SPACE, 2);
    kit::KeyDown(VK_SPACE, 2);
    EXPECT_EQ(patchSpy.Count(WM_PAINT), 1u);
    EXPECT_EQ(GetCapture(), patch);
    kit::KeyUp(VK_SPACE);
    EXPECT_EQ(patchSpy.Count(WM_PAINT), 2u);
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED}));

    // Held, then the pointer leaves: the pressed look goes, and the key-up is no click.
    parentSpy.Clear();
    kit::KeyDown(VK_SPACE);
    EXPECT_TRUE(LooksPressed(patch));
    kit::MouseMove(patch, 30, 30);
    EXPECT_FALSE(LooksPressed(patch));
    kit::KeyUp(VK_SPACE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Codes(parentSpy, patch).empty());

    // Other keys do nothing; a button release ends a space-bar press.
    patchSpy.Clear();
    kit::KeyDown(VK_RETURN);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(patchSpy.Count(WM_PAINT), 0u);
    kit::KeyDown(VK_SPACE);
    kit::MouseUp(patch, 3, 3);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(LooksPressed(patch));
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED}));
}

TEST_F(Patches, FlatAndDisabledPatchesAreNotPressedByTheSpaceBar) {
    HWND flat = Patch(1, kFlat);
    MessageSpy parentSpy(parent);
    kit::KeyDown(VK_SPACE);
    EXPECT_EQ(GetCapture(), nullptr);
    kit::KeyUp(VK_SPACE);
    EXPECT_TRUE(Codes(parentSpy, flat).empty());
    ASSERT_TRUE(kit::MouseDown(flat, 5, 5));
    EXPECT_EQ(GetCapture(), flat);
    EXPECT_TRUE(LooksPressed(flat));
    kit::MouseUp(flat, 5, 5);
    EXPECT_EQ(Codes(parentSpy, flat), (std::vector<int>{PATCH_CLICKED}));

    // A disabled window gets no input from the system; sent directly, the
    // space bar still does not press it, while the button does.
    HWND disabled = Patch(2, kPlain | WS_DISABLED, 40, false);
    kit::MouseDown(disabled, 5, 5);
    EXPECT_EQ(GetCapture(), nullptr);
    kit::MouseUp(disabled, 5, 5);
    SendMessageA(disabled, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Codes(parentSpy, disabled).empty());
    SendMessageA(disabled, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), disabled);
    SendMessageA(disabled, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Codes(parentSpy, disabled), (std::vector<int>{PATCH_CLICKED}));
}

TEST_F(Patches, DoubleClickNotifiesCodeOneWithoutAPress) {
    HWND patch = Patch(1, kPlain);
    MessageSpy parentSpy(parent);
    ASSERT_TRUE(kit::Click(patch, 5, 5));
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED}));
    ASSERT_TRUE(kit::MouseDown(patch, 5, 5));  // the second down: a double click
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED, PATCH_DOUBLECLICKED}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(LooksPressed(patch));
    kit::MouseUp(patch, 5, 5);
    EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED, PATCH_DOUBLECLICKED}));
}

TEST_F(Patches, DestroyingAnyPatchEndsThePressSilently) {
    for (bool destroyPressed : {true, false}) {
        SCOPED_TRACE(destroyPressed ? "the pressed patch" : "another patch");
        HWND other = Patch(2, kPlain, 40, false);
        HWND patch = Patch(1, kPlain);
        MessageSpy parentSpy(parent), patchSpy(patch);
        kit::ForgetLastClick();
        ASSERT_TRUE(kit::MouseDown(patch, 5, 5));
        patchSpy.Clear();
        DestroyWindow(destroyPressed ? patch : other);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(patchSpy.Count(WM_PAINT), 0u);
        EXPECT_EQ(parentSpy.Count(WM_COMMAND), 0u);
        // The press is over: a button up clicks nothing, and a new press takes the capture.
        HWND survivor = IsWindow(patch) ? patch : other;
        kit::MouseUp(survivor, 5, 5);
        EXPECT_EQ(parentSpy.Count(WM_COMMAND), 0u);
        kit::ForgetLastClick();
        ASSERT_TRUE(kit::MouseDown(survivor, 5, 5));
        EXPECT_EQ(GetCapture(), survivor);
        kit::MouseUp(survivor, 5, 5);
        DestroyWindow(survivor);
    }
}

// Only a button up, a space-bar up or a destruction ends a press: losing the
// capture or a cancel-mode request leaves it held, pressed-looking and
// clicking at its release, and other patches still cannot be pressed.
TEST_F(Patches, LosingTheCaptureDoesNotEndAPress) {
    const struct {
        const char* name;
        void (*lose)(HWND patch, HWND parent);
    } cases[] = {
        {"released by another", [](HWND, HWND) { ReleaseCapture(); }},
        {"taken by the parent", [](HWND, HWND parent) { SetCapture(parent); }},
        {"cancel mode", [](HWND patch, HWND) { SendMessageA(patch, WM_CANCELMODE, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND other = Patch(2, kPlain, 40, false);
        HWND patch = Patch(1, kPlain);
        MessageSpy parentSpy(parent), otherSpy(other);
        kit::ForgetLastClick();
        ASSERT_TRUE(kit::MouseDown(patch, 5, 5));
        c.lose(patch, parent);
        SendMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(other, WM_KEYDOWN, VK_SPACE, 1);
        EXPECT_NE(GetCapture(), other);
        EXPECT_EQ(GetFocus(), patch);
        EXPECT_EQ(otherSpy.Count(WM_PAINT), 0u);
        InvalidateRect(patch, nullptr, FALSE);
        UpdateWindow(patch);
        EXPECT_TRUE(LooksPressed(patch));
        SendMessageA(patch, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(LooksPressed(patch));
        EXPECT_EQ(Codes(parentSpy, patch), (std::vector<int>{PATCH_CLICKED}));
        EXPECT_TRUE(Codes(parentSpy, other).empty());
        DestroyWindow(patch);
        DestroyWindow(other);
    }
}

TEST_F(Patches, SettingAColourStoresItEmptiesTheTextAndRepaintsAtOnce) {
    HWND patch = Patch(1, kFlat);
    EXPECT_EQ(GetWindowLongA(patch, 0), 0) << "a patch starts black";
    for (const char* before : {"", "r0,0,255"}) {
        SCOPED_TRACE(before);
        SetWindowTextA(patch, before);
        kit::PaintAll(parent);
        MessageSpy spy(patch);
        PatchSetColor(patch, 0x12, 0x34, 0x56);
        EXPECT_EQ(GetWindowLongA(patch, 0), LONG(RGB(0x12, 0x34, 0x56)));
        EXPECT_EQ(GetWindowTextLengthA(patch), 0);
        EXPECT_EQ(spy.Count(WM_PAINT), 1u);
        EXPECT_FALSE(kit::HasPendingPaint(patch));
    }
    PatchSetColor(nullptr, 1, 2, 3);  // nothing to colour
}

// Messages whose handling only repaints, invalidates or answers.
TEST_F(Patches, OtherMessagesRepaintInvalidateOrAnswerAsTheyShould) {
    HWND tab = Patch(1, kPlain, 10, false);
    HWND noTab = Patch(2, PTS_FLAT, 40, false);
    const struct {
        const char* name;
        HWND patch;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        size_t paints;
        bool pending;
    } cases[] = {
        {"set focus, tab stop", tab, WM_SETFOCUS, 0, 0, 0, 1, false},
        {"kill focus, tab stop", tab, WM_KILLFOCUS, 0, 0, 0, 1, false},
        {"set focus, no tab stop", noTab, WM_SETFOCUS, 0, 0, 0, 0, false},
        {"kill focus, no tab stop", noTab, WM_KILLFOCUS, 0, 0, 0, 0, false},
        {"enable", tab, WM_ENABLE, TRUE, 0, 0, 1, false},
        {"font without redraw", tab, WM_SETFONT, 0, 0, 0, 0, false},
        {"font with redraw", tab, WM_SETFONT, 0, 1, 0, 0, true},
        {"palette changed", noTab, WM_PALETTECHANGED, WPARAM(tab), 0, 0, 0, true},
        {"dialog code", tab, WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS, 0, false},
        {"erase", tab, WM_ERASEBKGND, 0, 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::PaintAll(parent);
        MessageSpy spy(c.patch);
        EXPECT_EQ(SendMessageA(c.patch, c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(spy.Count(WM_PAINT), c.paints);
        EXPECT_EQ(kit::HasPendingPaint(c.patch), c.pending);
    }
    // Real focus changes: only the patch with the tab stop repaints.
    kit::PaintAll(parent);
    MessageSpy tabSpy(tab), noTabSpy(noTab);
    SetFocus(tab);
    SetFocus(noTab);
    EXPECT_EQ(tabSpy.Count(WM_PAINT), 2u);
    EXPECT_EQ(noTabSpy.Count(WM_PAINT), 0u);
}

}  // namespace
