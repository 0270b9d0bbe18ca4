// The settings phase through the built module: its entry points, its window
// classes, allocation faults, a second FXBeginParms while the panel shows,
// and the panel's font.
#include <gtest/gtest.h>

#include <string>

#include "module/dialog/settings_host.h"
#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/spy.h"

namespace {

using settingstest::SliderId;
using settingstest::ValueId;
namespace kit = win32::testkit;

// Drives the built module through its entry points: beginParms shows a panel inside the host
// window and puts a parameter string in the caller's record, getParms reads that string, and
// endParms takes the panel down and frees the string. The tests go through Begin, which leaves the
// panel's window in panel, then work its sliders and lock box and compare Params, which reads
// "(null)" when the record holds nothing. Block and GDI object counts taken beforehand show what a
// phase leaves behind. A begin that fails still has to be followed by endParms.
class SettingsPhase : public settingstest::SettingsHost {
protected:
    // Looks the name up under the module's own instance handle, so the module has to be loaded.
    // The return value alone is the answer; info is there because the API must have somewhere to
    // write.
    bool ClassExists(const char* name) {
        WNDCLASSA info;
        return GetClassInfoA(module.handle, name, &info) != 0;
    }
};

TEST_F(SettingsPhase, DialogClassIsRegisteredAtAttachFromTheSystemDialogClass) {
    WNDCLASSA mine{}, system{};
    ASSERT_TRUE(GetClassInfoA(module.handle, "fxdialog", &mine));
    ASSERT_TRUE(GetClassInfoA(nullptr, "#32770", &system));
    // The brush and the instance are the module's own; the window procedure, extra bytes and style
    // below must equal those of the system dialog class, or dialogs of this class would not behave
    // as dialogs.
    EXPECT_EQ(mine.hbrBackground, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(mine.hInstance, module.handle);
    EXPECT_EQ(mine.lpfnWndProc, system.lpfnWndProc);
    EXPECT_EQ(mine.cbWndExtra, system.cbWndExtra);
    EXPECT_EQ(mine.style, system.style);
    // Attaching registers "fxdialog" alone; "patch" appears once a panel opens.
    EXPECT_FALSE(ClassExists("patch"));
    // Kept aside because the lookup after unloading needs the handle value the class was
    // registered under.
    const HMODULE freed = module.handle;
    module.Unload();
    EXPECT_FALSE(GetClassInfoA(freed, "fxdialog", &mine)) << "unregistered at detach";
    std::string error;
    // Loading a second time shows that attach works again after a detach in the same process.
    ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
    EXPECT_TRUE(ClassExists("fxdialog"));
}

TEST_F(SettingsPhase, NullParametersOpenThePanelWithTheDefaults) {
    ASSERT_EQ(Begin(3, nullptr), 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ClassExists("patch"));
    // The string is the lock flag followed by four levels. Null parameters give lock on and 50
    // throughout, and a host of this kind shows three value rows although four levels are stored.
    EXPECT_EQ(Params(), "1 50 50 50 50");
    EXPECT_TRUE(IsDlgButtonChecked(panel, IDC_LOCK));
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(Text(ValueId(row)), "50%");

    // Placed at the host's client origin, shown, at the top of its siblings.
    RECT inHost;
    // GetWindowRect answers in screen coordinates, so the host's client origin is converted to the
    // screen before the two are compared.
    GetWindowRect(panel, &inHost);
    POINT origin = {0, 0};
    ClientToScreen(host, &origin);
    EXPECT_EQ(inHost.left, origin.x);
    EXPECT_EQ(inHost.top, origin.y);
    EXPECT_TRUE(IsWindowVisible(panel));
    // GW_CHILD gives the child at the top of the Z order, so equality means that no sibling covers
    // the panel.
    EXPECT_EQ(GetWindow(host, GW_CHILD), panel);
    // Masked first, so that other style bits the panel carries do not affect the comparison.
    EXPECT_EQ(GetWindowLongA(panel, GWL_STYLE) & (WS_CHILD | WS_SYSMENU | DS_CONTEXTHELP),
              WS_CHILD | WS_SYSMENU | DS_CONTEXTHELP);

    EXPECT_EQ(module.endParms(&record), 1);
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(record.params, nullptr);
    EXPECT_FALSE(ClassExists("patch"));
    EXPECT_FALSE(ClassExists("fxdialog")) << "the panel's first creation marks it for unregistration";
    EXPECT_EQ(Params(), "(null)");
}

TEST_F(SettingsPhase, PanelGoesOnTopOfTheHostsOtherChildren) {
    HWND sibling = CreateWindowExA(0, "fxtesthost", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host, nullptr,
                                   settingstest::HostInstance(), nullptr);
    // Precondition of the test: the sibling is on top before the panel opens, so the order seen
    // afterwards is the work of Begin.
    ASSERT_EQ(GetWindow(host, GW_CHILD), sibling);
    ASSERT_EQ(Begin(4, nullptr), 1);
    EXPECT_EQ(GetWindow(host, GW_CHILD), panel);
    EXPECT_EQ(GetWindow(panel, GW_HWNDNEXT), sibling);
}

TEST_F(SettingsPhase, EndingTwiceOrWithoutABeginIsHarmless) {
    // No begin came before this call, yet endParms answers 1, as it does below for a repeated end
    // and for a null record.
    EXPECT_EQ(module.endParms(&record), 1);
    ASSERT_EQ(Begin(0, "0 1 2 3 4"), 1);
    EXPECT_EQ(module.endParms(&record), 1);
    EXPECT_EQ(module.endParms(&record), 1);
    EXPECT_EQ(record.params, nullptr);
    EXPECT_EQ(module.getParms(&record), nullptr);
    EXPECT_EQ(module.getParms(nullptr), nullptr);
    EXPECT_EQ(module.endParms(nullptr), 1);
    EXPECT_EQ(FindPanel(), nullptr);
}

TEST_F(SettingsPhase, EndingAfterTheHostDestroyedItsWindowStillFreesEverything) {
    ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
    // Destroying the host takes its child panel with it, but the parameter string belongs to the
    // record and stays readable. endParms then has to free it and unregister "patch" with no
    // window left to close.
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(Params(), "0 10 20 30 40");
    EXPECT_EQ(module.endParms(&record), 1);
    EXPECT_EQ(record.params, nullptr);
    EXPECT_FALSE(ClassExists("patch"));
}

// Every global allocation of FXBeginParms fails in turn: each time either the
// panel shows with its parameters or nothing shows, and FXEndParms frees all.
TEST_F(SettingsPhase, EveryAllocationFailureEndsCleanly) {
    // The break at the bottom is the normal way out and 64 only a ceiling. If Begin made five
    // allocations, n = 6 would never fault, calls would be 5, and the loop would stop there.
    for (long n = 1; n < 64; ++n) {
        SCOPED_TRACE(n);
        kit::FailGlobalAllocAt(n);
        int result = Begin(3, "0 10 20 30 40");
        // Read straight after Begin, so that the number covers Begin's allocations and not those
        // of the checks below.
        long calls = kit::GlobalAllocCalls();
        kit::ClearAllocFaults();
        if (result == 1) {
            EXPECT_NE(panel, nullptr);
            EXPECT_EQ(Params(), "0 10 20 30 40");
        } else {
            EXPECT_EQ(panel, nullptr) << "no panel without its record or its template";
        }
        if (n == 1) {
            EXPECT_EQ(result, 0) << "the parameter record cannot be allocated";
            EXPECT_EQ(record.params, nullptr);
            EXPECT_EQ(Params(), "(null)");
        }
        // Needed after a failed Begin too: when n is above 1 the parameters may have been
        // allocated before the fault struck, and the block count must still return to its starting
        // value.
        EXPECT_EQ(module.endParms(&record), 1);
        EXPECT_EQ(FindPanel(), nullptr);
        EXPECT_EQ(kit::LiveGlobalBlocks(), blocks);
        if (calls < n) break;  // the fault was never reached: every allocation has been tried
    }
}

TEST_F(SettingsPhase, SecondBeginWhileShownReturnsZeroAndTheEditsGoToTheNewRecord) {
    ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
    HWND first = panel;
    // Attached after the first begin, so that messages caused by the second one would be recorded.
    kit::MessageSpy spy(first, true);

    // The same record again: its parameters are replaced, nothing is lost.
    EXPECT_EQ(module.beginParms(&record, "0 60 70 80 90"), 0);
    EXPECT_EQ(FindPanel(), first);
    EXPECT_TRUE(spy.Messages().empty()) << "the panel is not initialised again";
    EXPECT_EQ(Text(ValueId(1)), "10%") << "it keeps showing what it showed";
    EXPECT_EQ(Params(), "0 60 70 80 90");
    // The slider still stands at 30 from the first begin, so one step right writes 31 over the new
    // 80. The lock is off, hence the other levels keep their new values.
    KeyOnSlider(3, VK_RIGHT);
    EXPECT_EQ(Params(), "0 60 70 31 90");

    // Another record: it becomes the current one.
    static ParmsRecord second;
    NewRecord(&second, 3);
    others.push_back(&second);
    EXPECT_EQ(module.beginParms(&second, "1 5 5 5 5"), 0);
    // The new record has its lock on, so dragging the second slider to 40 sets all four levels.
    // The first record keeps its 31 because edits now go elsewhere.
    DragSlider(2, 40);
    EXPECT_EQ(Params(&second), "1 40 40 40 40");
    EXPECT_EQ(Params(), "0 60 70 31 90");

    // Ending the current record closes the panel. The first record still owns its string and needs
    // its own end before the block count can match.
    EXPECT_EQ(module.endParms(&second), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(second.params, nullptr);
    EXPECT_EQ(module.endParms(&record), 1);
    EXPECT_EQ(kit::LiveGlobalBlocks(), blocks) << "every parameter record was freed";

    // A new settings phase opens normally afterwards.
    ASSERT_EQ(Begin(4, nullptr), 1);
    EXPECT_NE(panel, nullptr);
}

// A second FXBeginParms whose parameter record cannot be allocated leaves the
// panel without a record to edit: its controls still move, and nothing breaks.
TEST_F(SettingsPhase, APanelLeftWithoutParametersIgnoresItsControls) {
    ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
    static ParmsRecord second;
    NewRecord(&second, 3);
    others.push_back(&second);
    // The first allocation of the next begin is the one for the new record's parameters, so
    // second.params ends up null while the panel stays open.
    kit::FailGlobalAllocAt(1);
    EXPECT_EQ(module.beginParms(&second, "0 1 2 3 4"), 0);
    kit::ClearAllocFaults();
    EXPECT_EQ(second.params, nullptr);
    KeyOnSlider(1, VK_RIGHT);
    DragSlider(2, 90);
    kit::Click(Item(IDC_LOCK));
    EXPECT_EQ(Params(&second), "(null)");
    EXPECT_EQ(Params(), "0 10 20 30 40") << "the first record is no longer the panel's";
    // The label keeps its old text after the key press: without a record the value display is not
    // refreshed either.
    EXPECT_EQ(Text(ValueId(1)), "10%");
    // Closing the panel does not depend on the record having parameters.
    EXPECT_EQ(module.endParms(&second), 1);
    EXPECT_FALSE(IsWindow(panel));
}

TEST_F(SettingsPhase, PanelUsesTheHostsFontOrTheFixedFaceOnADoubleByteSystem) {
    const std::string thirtyTwo = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // fills the field, no terminator
    // The 32-character name comes back as 31 characters, since a Windows font description keeps
    // one of its 32 places for the terminator. Under code page 932 the host's face and size are
    // both replaced, so 8 points becomes 9.
    const struct {
        UINT codePage;
        std::string face;
        int points;
        std::string shownFace;
        int shownPoints;
    } cases[] = {
        {1252, "Sans", 8, "Sans", 8},
        {1252, "Serif Display", 12, "Serif Display", 12},
        {1252, thirtyTwo, 9, thirtyTwo.substr(0, 31), 9},
        {932, "Sans", 8, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        ASSERT_TRUE(kit::SetAnsiCodePage(c.codePage));
        NewRecord(&record, 3, "", uint16_t(c.points));
        // Copies the terminator where there is room. The 32-character name would need 33 bytes and
        // is cut to the size of the field, leaving it unterminated.
        std::memcpy(record.fontFace, c.face.data(), std::min(c.face.size() + 1, sizeof record.fontFace));
        // Counted before Begin, so a font made for the panel and not deleted by endParms shows up
        // as a difference.
        const size_t objects = win32::testkit::LiveGdiObjects();
        int result = Begin(3, "0 1 2 3 4");
        // Restored before the assertion on result, because a failed assertion leaves the test at
        // once and would otherwise leave the chosen code page in force.
        kit::SetAnsiCodePage(1252);
        ASSERT_EQ(result, 1);
        std::string face;
        int points = 0;
        ASSERT_TRUE(kit::DialogFont(reinterpret_cast<HFONT>(SendMessageA(panel, WM_GETFONT, 0, 0)), &face, &points));
        EXPECT_EQ(face, c.shownFace);
        EXPECT_EQ(points, c.shownPoints);
        EXPECT_EQ(Params(), "0 1 2 3 4");
        module.endParms(&record);
        EXPECT_EQ(win32::testkit::LiveGdiObjects(), objects) << "the panel's font goes with it";
    }
}

}  // namespace
