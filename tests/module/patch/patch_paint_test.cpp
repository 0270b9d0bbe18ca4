// Painting a patch, checked on every pixel of its surface: the fill, the
// open-cornered frame, the focus ring, the raised and sunken bevels, the
// pressed look, and the black frame of flat and disabled patches.
#include "patch/patch_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch_window.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/input_kit.h"

namespace {

namespace kit = win32::testkit;

const COLORREF kStored = RGB(200, 100, 50);

std::vector<std::pair<char, COLORREF>> Legend() {
    return {{'.', kUntouched},
            {'F', GetSysColor(COLOR_WINDOWFRAME)},
            {'H', GetSysColor(COLOR_BTNHIGHLIGHT)},
            {'S', GetSysColor(COLOR_BTNSHADOW)},
            {'C', kStored}};
}

std::vector<std::string> Rows(std::initializer_list<std::pair<int, const char*>> runs) {
    std::vector<std::string> rows;
    for (const auto& [count, row] : runs)
        for (int i = 0; i < count; ++i) rows.emplace_back(row);
    return rows;
}

// What the mouse does to a patch before it is painted.
enum class Gesture {
    None,
    Held,        // the button went down on the patch and is held there
    DraggedOut,  // held, and the pointer moved off the patch
    Clicked,     // down and up on the patch: the press is over
};

// Performs 'gesture' on the patch with the test kit's mouse. A press gives
// the patch the focus; the press lasts until the patch is destroyed.
void Perform(HWND patch, Gesture gesture) {
    if (gesture == Gesture::None) return;
    kit::ForgetLastClick();
    ASSERT_TRUE(kit::MouseDown(patch, 5, 5));
    ASSERT_EQ(GetCapture(), patch);
    if (gesture == Gesture::DraggedOut) kit::MouseMove(patch, 30, 5);
    if (gesture == Gesture::Clicked) kit::MouseUp(patch, 5, 5);
}

struct BorderCase {
    const char* what;
    DWORD style;
    Gesture gesture;
    bool focus;  // given or taken after the gesture
    std::vector<std::string> map;
};

// 12 x 12 patches with the stored colour and an empty text (a dithered fill,
// which is the colour itself on these surfaces). The corners stay untouched.
std::vector<BorderCase> BorderCases() {
    const DWORD enabled = WS_CHILD | WS_VISIBLE;
    const DWORD tabStop = enabled | WS_TABSTOP;
    const std::vector<std::string> raised =
        Rows({{1, ".FFFFFFFFFF."}, {1, "FHHHHHHHHHSF"}, {8, "FHCCCCCCCCSF"}, {1, "FHSSSSSSSSSF"}, {1, ".FFFFFFFFFF."}});
    const std::vector<std::string> ringRaised = Rows({{1, ".FFFFFFFFFF."},
                                                      {1, "FFFFFFFFFFFF"},
                                                      {1, "FFHHHHHHHSFF"},
                                                      {6, "FFHCCCCCCSFF"},
                                                      {1, "FFHSSSSSSSFF"},
                                                      {1, "FFFFFFFFFFFF"},
                                                      {1, ".FFFFFFFFFF."}});
    // Sunken: shadow on the left and top (and the top-right pixel), the
    // highlight brush inside, no dark right or bottom edge.
    const std::vector<std::string> ringSunken = Rows({{1, ".FFFFFFFFFF."},
                                                      {1, "FFFFFFFFFFFF"},
                                                      {1, "FFSSSSSSSSFF"},
                                                      {7, "FFSHHHHHHHFF"},
                                                      {1, "FFFFFFFFFFFF"},
                                                      {1, ".FFFFFFFFFF."}});
    const std::vector<std::string> sunken =
        Rows({{1, ".FFFFFFFFFF."}, {1, "FSSSSSSSSSSF"}, {9, "FSHHHHHHHHHF"}, {1, ".FFFFFFFFFF."}});
    return {
        {"raised, no focus", tabStop, Gesture::None, false, raised},
        {"raised with the focus ring", tabStop, Gesture::None, true, ringRaised},
        {"focus without WS_TABSTOP shows no ring", enabled, Gesture::None, true, raised},
        {"pressed with the pointer inside", tabStop, Gesture::Held, true, ringSunken},
        {"pressed without WS_TABSTOP", enabled, Gesture::Held, true, sunken},
        {"pressed with the pointer outside looks raised", tabStop, Gesture::DraggedOut, true, ringRaised},
        {"pressed but without the focus looks raised", tabStop, Gesture::Held, false, raised},
        {"clicked, so no longer pressed, looks raised", tabStop, Gesture::Clicked, true, ringRaised},
    };
}

TEST(PatchPaint, EnabledPatchBordersRingsBevelsAndPressedLook) {
    for (const BorderCase& c : BorderCases()) {
        SCOPED_TRACE(c.what);
        PatchWindows windows;
        HWND patch = windows.Create(c.style, 12, 12);
        ASSERT_NE(patch, nullptr);
        SetWindowLongA(patch, 0, (LONG)kStored);
        Perform(patch, c.gesture);
        SetFocus(c.focus ? patch : windows.Host());
        std::vector<COLORREF> pixels = PatchWindows::Paint(patch);
        EXPECT_EQ(PixelMap(pixels, 12, Legend()), c.map);
    }
}

// Disabled or flat: the stored colour inside a one-pixel black frame, the
// corners included, with or without the focus. The pressed look (a flat
// patch can be pressed with the mouse) fills the inside with the highlight
// brush and keeps the black frame.
TEST(PatchPaint, FlatAndDisabledPatchesGetABlackFrame) {
    const std::vector<std::string> framed = Rows({{1, "FFFFFFFFFFFF"}, {8, "FCCCCCCCCCCF"}, {1, "FFFFFFFFFFFF"}});
    const std::vector<std::string> pressed = Rows({{1, "FFFFFFFFFFFF"}, {8, "FHHHHHHHHHHF"}, {1, "FFFFFFFFFFFF"}});
    const DWORD flat = WS_CHILD | WS_VISIBLE | WS_TABSTOP | PTS_FLAT;
    const struct {
        const char* what;
        DWORD style;
        Gesture gesture;
        bool focus;
        const std::vector<std::string>& map;
    } cases[] = {
        {"flat", flat, Gesture::None, false, framed},
        {"flat with the focus", flat, Gesture::None, true, framed},
        {"flat and pressed", flat, Gesture::Held, true, pressed},
        {"disabled", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, Gesture::None, false, framed},
        {"the panel's style", 0x58010001, Gesture::None, false, framed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PatchWindows windows;
        HWND patch = windows.Create(c.style, 12, 10);
        ASSERT_NE(patch, nullptr);
        SetWindowLongA(patch, 0, (LONG)kStored);
        Perform(patch, c.gesture);
        SetFocus(c.focus ? patch : windows.Host());
        std::vector<std::pair<char, COLORREF>> legend = Legend();
        legend[1].second = RGB(0, 0, 0);
        EXPECT_EQ(PixelMap(PatchWindows::Paint(patch), 12, legend), c.map);
    }
}

TEST(PatchPaint, PaintingLeavesNoObjectOrDeviceContextBehind) {
    PatchWindows windows;
    HWND solid = windows.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8, "a1,2,3");
    HWND dithered = windows.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8, "A1,2,3");
    size_t objects = win32::testkit::LiveGdiObjects();
    size_t contexts = win32::testkit::LiveDeviceContexts();
    PatchWindows::Paint(solid);
    PatchWindows::Paint(dithered);
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), objects);
    EXPECT_EQ(win32::testkit::LiveDeviceContexts(), contexts);
}

// The patches of the settings panel, made and coloured through the patch
// control itself, as the dialog controller colours them for each data type.
TEST(PatchPaint, PanelPatchesShowTheirChannelColoursInABlackFrame) {
    PatchWindows windows;
    const struct {
        const char* what;
        BYTE red, green, blue;
        bool set;
    } colours[] = {
        {"grey", 128, 128, 128, true}, {"red", 255, 0, 0, true},    {"green", 0, 255, 0, true},
        {"blue", 0, 0, 255, true},     {"cyan", 0, 255, 255, true}, {"magenta", 255, 0, 255, true},
        {"yellow", 255, 255, 0, true}, {"black", 0, 0, 0, true},    {"never coloured", 0, 0, 0, false},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.what);
        HWND patch = windows.Create(0x58010001, 10, 7);
        ASSERT_NE(patch, nullptr);
        if (c.set) PatchSetColor(patch, c.red, c.green, c.blue);
        std::vector<COLORREF> pixels = PatchWindows::Paint(patch);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) {
                bool edge = x == 0 || y == 0 || x == 9 || y == 6;
                ASSERT_EQ(pixels[y * 10 + x], edge ? RGB(0, 0, 0) : RGB(c.red, c.green, c.blue)) << x << "," << y;
            }
        DestroyWindow(patch);
    }
}

}  // namespace
