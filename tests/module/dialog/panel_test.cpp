// The settings panel end to end: the built module opens it inside a host
// window, the test kit's mouse and keys move its sliders and press its
// buttons, and FXGetParms reads the parameters back after each movement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/cursor_kit.h"
#include "platform/win32/testkit/spy.h"
#include "settings_host.h"

namespace {

using settingstest::PatchId;
using settingstest::SliderId;
using settingstest::ValueId;
using win32::testkit::MessageSpy;
namespace kit = win32::testkit;

// Adds nothing to the fixture but a suite name. Module, windows and record are set up anew for
// every test, while the cases looped over inside one test share them.
class Panel : public settingstest::SettingsHost {};

TEST_F(Panel, LayoutFollowsTheDataType) {
    const COLORREF black = RGB(0, 0, 0);
    // Hidden and disabled are separate: types 0 and 1 hide rows 2 to 4 but disable only row 4's
    // slider and value, besides the lock. Types 2, 7 and -1 are all laid out alike, with four rows
    // and black patches.
    const struct {
        int type;
        int rows;                       // rows shown
        std::vector<int> disabled;      // besides the patches, which the template disables
        std::vector<COLORREF> colours;  // patches 1 to 4
    } cases[] = {
        {0, 1, {IDC_LOCK, IDC_SLIDER4, IDC_VALUE4}, {RGB(128, 128, 128), black, black, black}},
        {1, 1, {IDC_LOCK, IDC_SLIDER4, IDC_VALUE4}, {RGB(128, 128, 128), black, black, black}},
        {3, 3, {IDC_SLIDER4, IDC_VALUE4}, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), black}},
        {4, 4, {}, {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), black}},
        {2, 4, {}, {black, black, black, black}},
        {7, 4, {}, {black, black, black, black}},
        {-1, 4, {}, {black, black, black, black}},
    };
    // The patches are left out because the row loop already expects them to be disabled for every
    // type.
    const std::vector<int> enabledOnes = {IDC_TITLE,  IDC_LOCK,    IDC_SLIDER1, IDC_VALUE1,  IDC_SLIDER2,
                                          IDC_VALUE2, IDC_SLIDER3, IDC_VALUE3,  IDC_SLIDER4, IDC_VALUE4};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Without a parameter string every level starts at 50, in the hidden rows too.
        ASSERT_EQ(Begin(c.type, nullptr), 1);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(IsWindowVisible(panel));
        for (int row = 1; row <= 4; ++row) {
            SCOPED_TRACE(row);
            bool shown = row <= c.rows;
            EXPECT_EQ(bool(IsWindowVisible(Item(SliderId(row)))), shown);
            EXPECT_EQ(bool(IsWindowVisible(Item(ValueId(row)))), shown);
            EXPECT_EQ(bool(IsWindowVisible(Item(PatchId(row)))), shown);
            EXPECT_FALSE(IsWindowEnabled(Item(PatchId(row))));
            // The patch control keeps its colour in its own window data at offset 0, so the colour
            // can be checked for hidden rows, which are not painted.
            EXPECT_EQ(COLORREF(GetWindowLongA(Item(PatchId(row)), 0)), c.colours[row - 1]);
            EXPECT_EQ(Text(ValueId(row)), "50%");
            EXPECT_EQ(Position(row), 50);
        }
        EXPECT_TRUE(IsWindowVisible(Item(IDC_LOCK))) << "the lock box always shows";
        for (int id : enabledOnes) {
            bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(bool(IsWindowEnabled(Item(id))), !disabled) << id;
        }
        // Each shown patch paints its colour inside a one-pixel black frame.
        kit::PaintAll(frame);
        // Only shown rows have pixels to look at. The centre must have the patch colour and the
        // corner pixel belongs to the frame.
        for (int row = 1; row <= c.rows; ++row) {
            HWND patch = Item(PatchId(row));
            RECT r;
            GetClientRect(patch, &r);
            EXPECT_EQ(kit::PixelAt(patch, r.right / 2, r.bottom / 2), c.colours[row - 1]) << row;
            EXPECT_EQ(kit::PixelAt(patch, 0, 0), black) << row;
        }
        // Ending the phase destroys the panel. Each case needs this before the next Begin, because
        // FindPanel returns the first dialog among the host's children and could otherwise find
        // the old one.
        EXPECT_EQ(module.endParms(&record), 1);
        EXPECT_FALSE(IsWindow(panel));
    }
}

TEST_F(Panel, LockBoxShowsTheLockAndTogglesIt) {
    // Locking copies level 1 to the others, so 10 20 30 40 becomes 10 10 10 10, and unlocking
    // doesn't bring the old levels back. A string that is already locked keeps its unequal levels
    // on opening: its first click only unlocks, and the second makes them equal.
    const struct {
        int type;
        const char* params;
        bool enabled;
        std::vector<std::string> afterClicks;
    } cases[] = {
        {3, "0 10 20 30 40", true, {"1 10 10 10 10", "0 10 10 10 10", "1 10 10 10 10"}},
        {4, "1 10 20 30 40", true, {"0 10 20 30 40", "1 10 10 10 10"}},
        {4, "7 10 20 30 40", true, {"0 10 20 30 40"}},  // any nonzero lock counts; the first click clears it
        {0, "1 10 20 30 40", false, {"1 10 20 30 40"}},
        {1, "0 10 20 30 40", false, {"0 10 20 30 40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.params);
        ASSERT_EQ(Begin(c.type, c.params), 1);
        HWND lock = Item(IDC_LOCK);
        // The first character decides: "7" is checked just as "1" is.
        EXPECT_EQ(IsDlgButtonChecked(panel, IDC_LOCK) != 0, c.params[0] != '0');
        EXPECT_EQ(bool(IsWindowEnabled(lock)), c.enabled);
        for (const std::string& expected : c.afterClicks) {
            kit::Click(lock);  // a disabled box gets no input
            // Keeps the next click in the loop from being taken as the second half of a double
            // click.
            kit::ForgetLastClick();
            EXPECT_EQ(Params(), expected);
            EXPECT_EQ(IsDlgButtonChecked(panel, IDC_LOCK) != 0, expected[0] == '1');
            // The value texts and sliders follow the levels.
            EXPECT_EQ(Text(ValueId(3)), expected.substr(8, 2) + "%");
            // Characters 8 and 9 hold level 3, as in "1 10 20 30 40", where they are "30". This
            // works only while the lock has one digit and the levels before it have two.
            EXPECT_EQ(Position(3), std::stoi(expected.substr(8, 2)));
        }
        module.endParms(&record);
    }
}

TEST_F(Panel, EveryMovementIsInTheParameterStringAtOnce) {
    // RGB, unlocked: each movement changes its own level only. The string
    // is locked, level1, level2, level3, level4.
    ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
    // Steps with drag -1 press the key; the others drag the thumb to that position. An arrow key
    // moves by 1 and a page key by 20, while Home and End go to 0 and 100.
    const struct {
        int row;
        UINT key;
        LONG drag;
        const char* params;
        const char* text;
    } steps[] = {
        {3, VK_RIGHT, -1, "0 10 20 31 40", "31%"}, {3, VK_DOWN, -1, "0 10 20 32 40", "32%"},
        {3, VK_LEFT, -1, "0 10 20 31 40", "31%"},  {3, VK_UP, -1, "0 10 20 30 40", "30%"},
        {3, VK_NEXT, -1, "0 10 20 50 40", "50%"},  {3, VK_PRIOR, -1, "0 10 20 30 40", "30%"},
        {1, VK_END, -1, "0 100 20 30 40", "100%"}, {1, VK_HOME, -1, "0 0 20 30 40", "0%"},
        {2, 0, 30, "0 0 30 30 40", "30%"},         {1, 0, 77, "0 77 30 30 40", "77%"},
    };
    // The order matters, as each expected string builds on the step before: level 3 goes 30, 31,
    // 32, 31, 30, 50, 30 before row 1 is touched.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.params);
        if (s.drag >= 0)
            DragSlider(s.row, s.drag);
        else
            KeyOnSlider(s.row, s.key);
        EXPECT_EQ(Params(), s.params);
        EXPECT_EQ(Text(ValueId(s.row)), s.text);
    }
    // Row 4 is hidden for this type and no step moved it, so its text still shows the starting
    // level.
    EXPECT_EQ(Text(ValueId(4)), "40%");
}

TEST_F(Panel, LockedSlidersMoveEveryLevelHiddenRowsIncluded) {
    // While locked, the moved slider's new level goes to all four: with row 3 at 30, the right
    // arrow gives 31 everywhere. The lock value itself is kept as given, so -3 stays -3. The last
    // case is unlocked and changes level 1 alone.
    const struct {
        int type;
        const char* params;
        int row;
        UINT key;
        LONG drag;
        const char* expected;
    } cases[] = {
        {3, "1 10 20 30 40", 2, 0, 30, "1 30 30 30 30"},        {3, "1 10 20 30 40", 3, VK_RIGHT, -1, "1 31 31 31 31"},
        {0, "1 10 20 30 40", 1, VK_RIGHT, -1, "1 11 11 11 11"}, {1, "1 10 20 30 40", 1, 0, 64, "1 64 64 64 64"},
        {4, "-3 10 20 30 40", 4, VK_HOME, -1, "-3 0 0 0 0"},    {0, "0 10 20 30 40", 1, VK_RIGHT, -1, "0 11 20 30 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.params);
        ASSERT_EQ(Begin(c.type, c.params), 1);
        if (c.drag >= 0)
            DragSlider(c.row, c.drag);
        else
            KeyOnSlider(c.row, c.key);
        EXPECT_EQ(Params(), c.expected);
        // Tests for a locked string: "-3" begins with a minus sign and so counts as locked too.
        if (c.expected[0] != '0') {
            // Takes the text after the last space, here the common level: "1 31 31 31 31" gives
            // "31".
            std::string level = std::string(c.expected).substr(std::string(c.expected).rfind(' ') + 1);
            for (int row = 1; row <= 4; ++row) {
                EXPECT_EQ(Position(row), std::stoi(level)) << row;
                EXPECT_EQ(Text(ValueId(row)), level + "%") << row;
            }
        }
        module.endParms(&record);
    }
}

TEST_F(Panel, ALevelOutsideTheRangeShowsInItsTextUntilTheSliderMoves) {
    // Opening the panel must not correct the levels: the texts and the parameter string keep 150
    // and -5, while the sliders stop at their ends, 100 and 0.
    ASSERT_EQ(Begin(3, "0 150 -5 50 50"), 1);
    EXPECT_EQ(Text(ValueId(1)), "150%");
    EXPECT_EQ(Position(1), 100);
    EXPECT_EQ(kit::PositionAtPoint(Item(SliderId(1)), kit::ThumbCenter(Item(SliderId(1)))), 100)
        << "the thumb sits at the end";
    EXPECT_EQ(Text(ValueId(2)), "-5%");
    EXPECT_EQ(Position(2), 0);
    EXPECT_EQ(Params(), "0 150 -5 50 50");
    // The step starts from the slider's position, not the stored level: 100 - 1 gives 99, not 149.
    // Level 2 wasn't moved and keeps its -5.
    KeyOnSlider(1, VK_LEFT);
    EXPECT_EQ(Params(), "0 99 -5 50 50");
    EXPECT_EQ(Text(ValueId(1)), "99%");
}

// Every scroll message of a slider reaches the panel and turns into exactly
// one command, handled before the next message: code 1 while the thumb is
// dragged, code 2 for every other scroll code.
TEST_F(Panel, EachScrollMessageBecomesOneCommand) {
    ASSERT_EQ(Begin(4, "0 10 20 30 40"), 1);
    // Set up after Begin, so messages from opening the panel aren't among those recorded.
    MessageSpy spy(panel);
    KeyOnSlider(2, VK_RIGHT);
    DragSlider(3, 70);
    std::vector<kit::SpiedMessage> relevant;
    for (const auto& m : spy.Messages())
        if (m.message == WM_HSCROLL || m.message == WM_COMMAND) relevant.push_back(m);
    ASSERT_FALSE(relevant.empty());
    // Each scroll must be followed directly by its command, so the list is read in pairs. Were a
    // command delayed, two scrolls would stand side by side and the message checks below would
    // fail.
    ASSERT_EQ(relevant.size() % 2, 0u);
    std::vector<int> scrollCodes;
    for (size_t i = 0; i < relevant.size(); i += 2) {
        const auto& scroll = relevant[i];
        const auto& command = relevant[i + 1];
        ASSERT_EQ(scroll.message, UINT(WM_HSCROLL)) << i;
        ASSERT_EQ(command.message, UINT(WM_COMMAND)) << i;
        int code = LOWORD(scroll.wParam);
        scrollCodes.push_back(code);
        // Both messages carry the slider's window handle in lParam, and the command adds the
        // control id in its low word, which must belong to that same window.
        EXPECT_EQ(command.lParam, scroll.lParam);
        EXPECT_EQ(HWND(command.lParam), GetDlgItem(panel, LOWORD(command.wParam)));
        EXPECT_EQ(HIWORD(command.wParam), code == TB_THUMBTRACK ? 1 : 2) << code;
    }
    // The right arrow comes first and yields TB_LINEDOWN; letting go of the dragged thumb ends the
    // list with TB_ENDTRACK.
    EXPECT_EQ(scrollCodes.front(), TB_LINEDOWN);
    EXPECT_NE(std::find(scrollCodes.begin(), scrollCodes.end(), TB_THUMBTRACK), scrollCodes.end());
    EXPECT_NE(std::find(scrollCodes.begin(), scrollCodes.end(), TB_THUMBPOSITION), scrollCodes.end());
    EXPECT_EQ(scrollCodes.back(), TB_ENDTRACK);
    // Row 2 went from 20 to 21 by key and row 3 to 70 by mouse.
    EXPECT_EQ(Params(), "0 10 21 70 40");
}

// Compared character by character with the box, so the spaces before two of the line breaks belong
// to the text.
const char* const kHelpText =
    "The Threshold effect makes colors above the threshold level pure, and\n"
    "makes the colors below the threshold level black. Drag the slider \n"
    "to adjust the threshold levels. Click the Unlock button to adjust \n"
    "Red/Cyan, Green/Magenta, and Blue/Yellow thresholds separately.";

TEST_F(Panel, TitleButtonShowsTheHelpBoxOwnedByTheHostsParentAndGivesTheFocusBack) {
    ASSERT_EQ(Begin(3, nullptr), 1);
    HWND title = Item(IDC_TITLE);
    ASSERT_TRUE(kit::Click(title));
    auto boxes = kit::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The host window was passed to FXBeginParms, yet the owner must be the frame, its parent.
    EXPECT_EQ(boxes[0].owner, frame);
    EXPECT_EQ(boxes[0].caption, "Threshold");
    EXPECT_EQ(boxes[0].text, kHelpText);
    EXPECT_EQ(boxes[0].flags, UINT(MB_ICONINFORMATION | MB_TASKMODAL));
    // The focus noted when the box opened must be back once it has closed.
    EXPECT_EQ(GetFocus(), boxes[0].focus);

    // Whatever the notification code, and whoever has the focus.
    HWND focused = Item(SliderId(2));
    for (WORD code : {WORD(BN_CLICKED), WORD(BN_DOUBLECLICKED), WORD(0xFFFF)}) {
        SetFocus(focused);
        // Boxes pile up in the record, so it is emptied each round for the count of one to hold.
        kit::ClearMessageBoxes();
        // Sends the command directly, with the id in the low word and the code in the high word,
        // so no click moves the focus away from the slider.
        SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_TITLE, code), LPARAM(title));
        boxes = kit::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << code;
        EXPECT_EQ(boxes[0].focus, focused);
        EXPECT_EQ(GetFocus(), focused);
    }
    // With no parameter string the panel starts locked with every level at 50, and that is still
    // what comes back.
    EXPECT_EQ(Params(), "1 50 50 50 50") << "help changes nothing";
}

TEST_F(Panel, HelpCursorOverTheTitleButtonAndNowhereElse) {
    ASSERT_EQ(Begin(4, nullptr), 1);
    // LoadCursor returns the same shared handle for a resource already loaded, which is why the
    // handle can be compared with the current cursor below.
    HCURSOR help = LoadCursorA(module.handle, MAKEINTRESOURCEA(IDC_HELP_CURSOR));
    ASSERT_NE(help, nullptr);
    auto shape = kit::CursorShapeOf(help);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->hotSpot.x, 3);
    EXPECT_EQ(shape->hotSpot.y, 28);

    // Cleared first, so a help cursor found afterwards must have been set by this movement and not
    // left from before.
    SetCursor(nullptr);
    ASSERT_TRUE(kit::MouseMove(Item(IDC_TITLE), 4, 4));
    EXPECT_EQ(kit::CurrentCursor(), help);
    // A dialog procedure hands its answer to WM_SETCURSOR back through DWLP_MSGRESULT; TRUE there
    // stops further handling from replacing the cursor.
    EXPECT_EQ(GetWindowLongPtrA(panel, DWLP_MSGRESULT), TRUE);

    for (int id : {IDC_SLIDER1, IDC_VALUE2, IDC_LOCK, IDC_SLIDER4}) {
        SetCursor(nullptr);
        kit::MouseMove(Item(id), 2, 2);
        EXPECT_NE(kit::CurrentCursor(), help) << id;
    }
    SetCursor(nullptr);
    kit::MouseMove(panel, 1, 1);
    EXPECT_NE(kit::CurrentCursor(), help);

    // The dialog procedure itself: TRUE only for the title button.
    EXPECT_EQ(module.dlgProc(panel, WM_SETCURSOR, WPARAM(Item(IDC_TITLE)), HTCLIENT), TRUE);
    for (HWND other : {Item(IDC_SLIDER1), Item(IDC_PATCH1), Item(IDC_LOCK), panel, HWND(nullptr)})
        EXPECT_EQ(module.dlgProc(panel, WM_SETCURSOR, WPARAM(other), HTCLIENT), FALSE);
}

TEST_F(Panel, DialogProcedureResults) {
    ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
    // Commands give TRUE even for an id that no control has, such as 12345, and the draw and
    // measure messages do so with a null lParam. A scroll without a slider window gives FALSE.
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        INT_PTR result;
    } cases[] = {
        {WM_ERASEBKGND, 0, 0, TRUE},
        {WM_DRAWITEM, 0, 0, TRUE},
        {WM_MEASUREITEM, 0, 0, TRUE},
        {WM_COMMAND, MAKEWPARAM(IDC_PATCH1, 0), 0, TRUE},
        {WM_COMMAND, MAKEWPARAM(12345, 0), 0, TRUE},
        {WM_HSCROLL, TB_ENDTRACK, 0, FALSE},
        {WM_VSCROLL, TB_ENDTRACK, 0, FALSE},
        {WM_USER, 0, 0, FALSE},
        {WM_PAINT, 0, 0, FALSE},
    };
    // Called directly instead of through SendMessage, since the system's dialog handling would
    // stand in between and could change the returned value.
    for (const auto& c : cases) EXPECT_EQ(module.dlgProc(panel, c.message, c.wParam, c.lParam), c.result) << c.message;
    // A vertical scroll from a slider is forwarded as well.
    SendMessageA(Item(SliderId(4)), TBM_SETPOS, TRUE, 33);
    // TBM_SETPOS moves the thumb without notifying the parent, so level 4 can only become 33
    // through this message.
    module.dlgProc(panel, WM_VSCROLL, TB_THUMBPOSITION, LPARAM(Item(SliderId(4))));
    EXPECT_EQ(Params(), "0 10 20 30 33");
    EXPECT_TRUE(kit::MessageBoxes().empty());
}

}  // namespace
