// The slider helpers alone, on controls of a plain window: the messages they
// send, in order, and what they do with a control that is missing.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog/slider.h"
#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/spy.h"
#include "resources/panel_rows.h"
#include "test_windows.h"

namespace {

using win32::testkit::MessageSpy;

// SettersSent keeps only these messages. Others, such as TBM_GETPOS, pass unrecorded, so a test
// that cares about them counts them on the spy itself. TBM_SETPAGESIZE and TBM_SETRANGE are in no
// expected list, so a helper that sent either would fail the comparison.
const std::vector<UINT> kTrackbarSetters = {TBM_SETLINESIZE, TBM_SETTICFREQ,  TBM_SETRANGEMIN, TBM_SETRANGEMAX,
                                            TBM_SETPOS,      TBM_SETPAGESIZE, TBM_SETRANGE};

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// Keeps the order in which the spy saw the messages, since the tests compare whole vectors. The
// codes are distinct, so a message is added at most once.
std::vector<Sent> SettersSent(const MessageSpy& spy) {
    std::vector<Sent> out;
    for (const auto& m : spy.Messages())
        for (UINT code : kTrackbarSetters)
            if (m.message == code) out.push_back({m.message, m.wParam, m.lParam});
    return out;
}

class Sliders : public dialogtest::WindowsTest {};

TEST_F(Sliders, InitReadsTheTextThenSetsRangeAndPositionInOrder) {
    // The trackbar's own text: tokens 3 to 5 give the line size and the two
    // tick-frequency candidates.
    const struct {
        // In these cases the smaller nonzero candidate becomes the tick frequency: 10 and 5 give
        // 5, -3 and 5 give -3. A zero candidate gives way to the other one, and with neither
        // present the frequency is 0.
        const char* text;
        // The setters that come from the text alone; the loop appends the range and position
        // messages, which are the same for each case. Empty text yields none.
        std::vector<Sent> sent;
    } cases[] = {
        {"0 0 100 1 10 0", {{TBM_SETLINESIZE, 0, 1}, {TBM_SETTICFREQ, 10, 0}}},
        {"0 0 100", {{TBM_SETLINESIZE, 0, 1}, {TBM_SETTICFREQ, 0, 0}}},
        {"0 0 100 4 0 5", {{TBM_SETLINESIZE, 0, 4}, {TBM_SETTICFREQ, 5, 0}}},
        {"0 0 100 1 10 5", {{TBM_SETLINESIZE, 0, 1}, {TBM_SETTICFREQ, 5, 0}}},
        {"0 0 100 1 -3 5", {{TBM_SETLINESIZE, 0, 1}, {TBM_SETTICFREQ, WPARAM(-3), 0}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HWND slider = Child(TRACKBAR_CLASSA, kPanelRows[0].slider, 0, 0, 0, 120, 24, c.text);
        ASSERT_NE(slider, nullptr);
        // Attached only after creation, so messages from creating the control are not recorded.
        MessageSpy spy(slider);
        EXPECT_EQ(SliderInit(parent, kPanelRows[0].slider, 7, 0, 100), 1);
        std::vector<Sent> expected = c.sent;
        // The range has to come before the position, because a trackbar clamps a new position to
        // the range it has at that moment. The range messages pass FALSE for no redraw and the
        // position passes TRUE, so the control is redrawn once at the end.
        expected.push_back({TBM_SETRANGEMIN, FALSE, 0});
        expected.push_back({TBM_SETRANGEMAX, FALSE, 100});
        expected.push_back({TBM_SETPOS, TRUE, 7});
        EXPECT_EQ(SettersSent(spy), expected);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 7);
        // When the text yields anything, its first message is the line size, so that is the value
        // to read back.
        if (c.sent.size()) {
            EXPECT_EQ(SendMessageA(slider, TBM_GETLINESIZE, 0, 0), LRESULT(c.sent[0].lParam));
        }
        // The next case creates a child with the same id, and a leftover one would leave two
        // candidates for it.
        DestroyWindow(slider);
    }
}

TEST_F(Sliders, AMissingControlMakesEveryHelperANoOp) {
    // A real trackbar stands beside the missing id 999, so a helper that fell back to another
    // child would be noticed by the position check at the end.
    HWND slider = Child(TRACKBAR_CLASSA, kPanelRows[0].slider, 0, 0, 0, 120, 24, "0 0 100 1 10 0");
    MessageSpy spy(parent, true);
    EXPECT_EQ(SliderInit(parent, 999, 5, 0, 100), 0);
    EXPECT_EQ(SliderSetPos(parent, 999, 5), 0);
    EXPECT_EQ(SliderGetPos(parent, 999), 0);
    EXPECT_EQ(EnableControl(parent, 999, 0), 0);
    const WCHAR percent[] = {'%', 0};
    SetValueText(parent, 999, 5, percent);
    EXPECT_TRUE(spy.Messages().empty());
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0);
}

TEST_F(Sliders, SetAndGetPositionGoThroughTheTrackbar) {
    HWND slider = Child(TRACKBAR_CLASSA, kPanelRows[1].slider, 0, 0, 0, 120, 24, "0 0 100 1 10 0");
    MessageSpy spy(slider);
    EXPECT_EQ(SliderSetPos(parent, kPanelRows[1].slider, 42), 1);
    EXPECT_EQ(SliderGetPos(parent, kPanelRows[1].slider), 42);
    EXPECT_EQ(SettersSent(spy), (std::vector<Sent>{{TBM_SETPOS, TRUE, 42}}));
    // SettersSent filters out TBM_GETPOS, so the read is counted here. It must come before the
    // second SliderGetPos below, which would raise the count to 2.
    EXPECT_EQ(spy.Count(TBM_GETPOS), 1u);
    // The trackbar keeps its position in its range; the helper passes the value as it is.
    EXPECT_EQ(SliderSetPos(parent, kPanelRows[1].slider, 150), 1);
    // SliderInit was not called, so the trackbar has its default range of 0 to 100 and clamps 150
    // to 100. The helper still returned 1 for that call.
    EXPECT_EQ(SliderGetPos(parent, kPanelRows[1].slider), 100);
}

TEST_F(Sliders, ValueTextIsTheNumberFollowedByTheWideSuffix) {
    HWND value = Child("static", kPanelRows[0].value, 0);
    const WCHAR percent[] = {'%', 0};
    const WCHAR longer[] = {' ', 'p', 'c', 0};
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied. Its text with the suffix is 12 characters, well inside the 64-byte
    // buffer.
    const struct {
        int value;
        const WCHAR* suffix;
        const char* text;
    } cases[] = {
        {50, percent, "50%"},
        {-5, percent, "-5%"},
        {150, percent, "150%"},
        {0, longer, "0 pc"},
        {-2147483647 - 1, percent, "-2147483648%"},
    };
    char text[64];
    for (const auto& c : cases) {
        SetValueText(parent, kPanelRows[0].value, c.value, c.suffix);
        GetWindowTextA(value, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // The text is held to 259 characters whatever the suffix.
    std::vector<WCHAR> huge(600, 'x');
    // Leaves 599 letters before the terminator. With the digit in front the full text would be 600
    // characters, of which the digit and 258 letters remain.
    huge.back() = 0;
    SetValueText(parent, kPanelRows[0].value, 1, huge.data());
    EXPECT_EQ(GetWindowTextLengthA(value), 259);
}

TEST_F(Sliders, EnableControlActsOnlyOnAChangeAndInvalidatesComboAndListBoxes) {
    // The plain class repaints nothing itself, so only it shows that no
    // invalidation came from the helper.
    const struct {
        const char* cls;
        bool invalidated;
    } cases[] = {
        {"combobox", true},       {"listbox", true}, {"ComboBox", true}, {"fxtest", false},
        {TRACKBAR_CLASSA, false}, {"button", false}, {"static", false},
    };
    // Controls stay alive until the fixture tears down, so each one gets its own id, from 101 up.
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        HWND control = Child(c.cls, ++id, 0);
        ASSERT_NE(control, nullptr);
        // A new visible control still waits for its first paint. Flushing it here means that
        // pending paint seen later comes from the EnableControl calls.
        win32::testkit::PaintAll(parent);
        ASSERT_FALSE(win32::testkit::HasPendingPaint(control));
        MessageSpy spy(control);

        // Already enabled: 1, nothing done.
        EXPECT_EQ(EnableControl(parent, id, 1), 1);
        EXPECT_EQ(spy.Count(WM_ENABLE), 0u);
        EXPECT_FALSE(win32::testkit::HasPendingPaint(control));

        // Disabling returns EnableWindow's answer: it was enabled before (0).
        EXPECT_EQ(EnableControl(parent, id, 0), 0);
        EXPECT_EQ(spy.Count(WM_ENABLE), 1u);
        EXPECT_FALSE(IsWindowEnabled(control));
        RECT update;
        // Trackbar, button and static are checked in neither direction, since they may repaint
        // themselves when their enabled state changes.
        if (c.invalidated) {
            EXPECT_TRUE(GetUpdateRect(control, &update, FALSE));
        }
        if (std::string(c.cls) == "fxtest") {
            EXPECT_FALSE(GetUpdateRect(control, &update, FALSE));
        }
        // Clears what the disabling left behind, or the check after the repeated call would see
        // the old invalidation.
        win32::testkit::PaintAll(parent);

        // Already disabled: 1, no EnableWindow, no invalidation.
        EXPECT_EQ(EnableControl(parent, id, 0), 1);
        EXPECT_EQ(spy.Count(WM_ENABLE), 1u);
        EXPECT_FALSE(win32::testkit::HasPendingPaint(control));

        // Enabling again: it was disabled before (nonzero).
        EXPECT_NE(EnableControl(parent, id, 1), 0);
        EXPECT_TRUE(IsWindowEnabled(control));
    }
}

TEST_F(Sliders, EveryScrollCodeBecomesOneCommandToTheTrackbarsParent) {
    HWND slider = Child(TRACKBAR_CLASSA, kPanelRows[2].slider, 0, 0, 0, 120, 24, "0 0 100 1 10 0");
    MessageSpy spy(parent);
    // The codes run from TB_LINEUP (0) to TB_ENDTRACK (8). Only TB_THUMBTRACK (5) is reported as
    // tracking; the other eight count as a finished move.
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        // Without this the count of one command per code would add up over the loop.
        spy.Clear();
        ForwardSliderScroll(parent, slider, code, 77);
        auto commands = spy.Only(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(LOWORD(commands[0].wParam), kPanelRows[2].slider);
        EXPECT_EQ(HIWORD(commands[0].wParam), code == TB_THUMBTRACK ? SLIDER_TRACKING : SLIDER_MOVED);
        EXPECT_EQ(commands[0].lParam, LPARAM(slider));
    }
}

TEST_F(Sliders, ScrollsFromNoControlOrAnotherClassAreIgnored) {
    HWND button = Child("button", kPanelRows[3].value, 0);
    // Carries a panel slider's id but not the trackbar class, so the id alone must not be enough
    // to forward a scroll.
    HWND lookalike = Child("fxtest", kPanelRows[3].slider, 0);
    MessageSpy spy(parent);
    // Windows passes a null control handle when a scroll message comes from a window's own scroll
    // bar.
    ForwardSliderScroll(parent, nullptr, TB_THUMBTRACK, 0);
    ForwardSliderScroll(parent, button, TB_ENDTRACK, 0);
    ForwardSliderScroll(parent, lookalike, TB_LINEDOWN, 0);
    EXPECT_EQ(spy.Count(WM_COMMAND), 0u);
}

}  // namespace
