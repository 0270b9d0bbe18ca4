// Dialogs from classic templates: controls, units, messages, focus, the
// default dialog procedure, the helpers, and malformed templates.
#include "platform/win32/user/dialog_template_builder.h"
#include "platform/win32/user/user_test_window.h"

#include "platform/win32/kernel/kernel_res_builder.h"
#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/display.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/modules.h"

namespace {

using namespace user_test;
using dialog_test::GlobalTemplate;
using dialog_test::TemplateBuilder;
using win32::testkit::MessageSpy;

// Builds dialog templates in memory, creates dialogs from them and checks the resulting windows,
// message order, fonts, pixels and read limits. Most tests pass a TemplateBuilder's bytes to the
// fixture's Create, which copies them into a global block and creates the dialog with
// TestDialogProc under host_. That procedure shares two globals with the tests: g_initResult goes
// in before creation, g_initParam comes out after it, and SetUp resets both. A MessageSpy has to
// exist before the dialog does, because the messages it checks are sent while the dialog is being
// created.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// The dialog procedure of these tests: answers WM_INITDIALOG with
// g_initResult and WM_SETCURSOR over control 7 with a DWL_MSGRESULT of TRUE.
INT_PTR g_initResult = FALSE;
// The lParam of the latest WM_INITDIALOG, which is the init value that was handed to the creation
// call.
LPARAM g_initParam = 0;
// The return value says whether the message was handled, not what its result is; the result
// travels through DWL_MSGRESULT. WM_INITDIALOG is an exception: its return value is used directly,
// to decide about the focus.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: g_initParam = lParam; return g_initResult;
    case WM_SETCURSOR:
        // For WM_SETCURSOR, wParam is the window under the cursor, so any other control falls
        // through to the default processing.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) != 7) return FALSE;
        // Has to be stored before TRUE is returned, since the default dialog procedure then
        // answers the sender with whatever this slot holds.
        SetWindowLongA(dialog, DWL_MSGRESULT, TRUE);
        return TRUE;
    // Nothing is painted here, so the pixels stay as they were; the test of unerased backgrounds
    // depends on that.
    case WM_ERASEBKGND: return TRUE;  // handled, result DWL_MSGRESULT
    default: return FALSE;
    }
}

class DialogCreate : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The globals outlive a test, so a value left by one would otherwise carry over into the
        // next.
        g_initResult = FALSE;
        g_initParam = 0;
        host_ = Top(40, 30, 400, 300);
    }
    // The global copy is freed when this returns, so creation has to take all it needs from the
    // template by then. Returns null if creation fails, and only a dialog that was made is added
    // to made_.
    HWND Create(const std::vector<BYTE>& bytes, LPARAM init = 0) {
        GlobalTemplate copy(bytes);
        HWND dialog = CreateDialogIndirectParamA(TestInstance(), copy.get(), host_, TestDialogProc, init);
        if (dialog) made_.push_back(dialog);
        return dialog;
    }
    // A control's rectangle in its dialog's client coordinates.
    static RECT Placed(HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        // The parent's client corner in screen coordinates; subtracting it makes the result
        // independent of where the parent sits. With that corner at (50, 60), a control at screen
        // x 58 to 78 comes out as 8 to 28. For the dialog itself the parent is host_.
        POINT origin{0, 0};
        ClientToScreen(GetParent(control), &origin);
        return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    }
    HWND host_ = nullptr;
};

// What one control should look like once created. A case lists its controls in template order,
// because the test walks the window list alongside them.
struct Control {
    // An int rather than a WORD, so the template's id 0xFFFF is expected back as 65535 and not as
    // -1.
    int id;
    const char* className;  // as GetClassNameA gives it
    DWORD style;
    // Empty for a control whose title is an ordinal, as there is no text to give back.
    const char* text;
    // Relative to the dialog's client area, with right and bottom exclusive.
    RECT pixels;
};

// One template together with everything that should come out of it.
struct TemplateCase {
    const char* what;
    std::vector<BYTE> bytes;
    // Relative to the client area of host_. Without a font, 10 by 10 units at 8 x 16 give 10*8/4 =
    // 20 by 10*16/8 = 20 pixels.
    RECT dialogPixels;
    // True if the template has DS_SETFONT; the dialog and each of its controls are then expected
    // to get a WM_SETFONT.
    bool sendsFont;
    std::vector<Control> controls;
};

// Position and size are converted to pixels separately and then added, so the edges are not scaled
// as such. In the 9-point case, with base units 7 x 14, the icon control's x of 1 gives 1.75, so
// 2, and its width of 10 gives 17.5, so 18; the right edge is 20. Scaling the edge at 11 units
// would give 19.25, so 19, and be a pixel short.
std::vector<TemplateCase> TemplateCases() {
    std::vector<TemplateCase> cases;
    // 8 points at 96 dpi: an 11-pixel Arial-compatible face (the template's face
    // is not installed), whose letters average 6 pixels and whose cell is 12
    // high; so x*6/4 and y*12/8, rounded half away from zero.
    cases.push_back({"font, ordinal and string classes, creation data",
                     TemplateBuilder(WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 106, 130)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Name("")
                         .Font(8, "Placeholder")
                         .Item(kChildVisible | WS_TABSTOP, 13, 5, 80, 14, 30000, 0x80, "Threshold")
                         .Item(kChildVisible | WS_GROUP, 6, 34, 50, 8, 0xFFFF, 0x82, "Breakpoint")
                         .Item(kChildVisible | WS_DISABLED, 5, 44, 12, 12, 11310, "testwnd", "", {1, 2, 3})
                         .Item(kChildVisible | BS_CHECKBOX, 25, 104, 56, 12, 11601, "button", "Lock")
                         .Bytes(),
                     {0, 0, 159, 195},
                     true,
                     {{30000, "Button", kChildVisible | WS_TABSTOP, "Threshold", {20, 8, 140, 29}},
                      {0xFFFF, "Static", kChildVisible | WS_GROUP, "Breakpoint", {9, 51, 84, 63}},
                      {11310, "testwnd", kChildVisible | WS_DISABLED, "", {8, 66, 26, 84}},
                      {11601, "Button", kChildVisible | BS_CHECKBOX, "Lock", {38, 156, 122, 174}}}});
    // A face of odd length moves the items' 4-byte boundary.
    cases.push_back({"long face, ordinal title, class and title strings on the dialog",
                     TemplateBuilder(WS_CHILD | DS_SETFONT, 2, 4, 40, 16)
                         .Name(nullptr)
                         .Name("testwnd")
                         .Name("Panel")
                         .Font(9, "A face longer than the placeholder")
                         .ItemWithOrdinalTitle(kChildVisible | SS_ICON, 1, 1, 10, 10, 5, 0x82, 30000)
                         .Item(kChildVisible, 20, 8, 8, 8, 6, 0x82, "x")
                         .Bytes(),
                     // 9 points: base units 7 x 14.
                     {4, 7, 74, 35},
                     true,
                     {{5, "Static", kChildVisible | SS_ICON, "", {2, 2, 20, 20}},
                      {6, "Static", kChildVisible, "x", {35, 14, 49, 28}}}});
    // The template ends right after the face name, so no item header may be looked for. At 8
    // points, 10 units give 15 pixels in both directions.
    cases.push_back({"font and no items",
                     TemplateBuilder(WS_CHILD | DS_SETFONT, 0, 0, 10, 10)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Font(8, "Face")
                         .Bytes(),
                     {0, 0, 15, 15},
                     true,
                     {}});
    // Without DS_SETFONT: the system font's 8 x 16, and no WM_SETFONT.
    cases.push_back({"no font",
                     TemplateBuilder(WS_CHILD, 0, 0, 10, 10)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Item(kChildVisible, 4, 8, 4, 8, 3, 0x80, "b")
                         .Bytes(),
                     {0, 0, 20, 20},
                     false,
                     {{3, "Button", kChildVisible, "b", {8, 16, 16, 32}}}});
    return cases;
}

// Walks the dialog's children and the expected controls in step, and builds the expected message
// sequence from the handles it meets on the way.
TEST_F(DialogCreate, ControlsComeOutAsTheTemplateSays) {
    for (const TemplateCase& c : TemplateCases()) {
        SCOPED_TRACE(c.what);
        // Given no window, since the dialog and controls whose messages are checked do not exist
        // yet.
        MessageSpy spy(nullptr);
        HWND dialog = Create(c.bytes, 1234);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetParent(dialog), host_);
        RECT r = Placed(dialog);
        EXPECT_EQ(r.left, c.dialogPixels.left);
        EXPECT_EQ(r.top, c.dialogPixels.top);
        EXPECT_EQ(r.right, c.dialogPixels.right);
        EXPECT_EQ(r.bottom, c.dialogPixels.bottom);

        HWND control = GetWindow(dialog, GW_CHILD);  // z-order is template order
        // The dialog is created and given its font before its first control, each control then
        // gets its own pair of messages, and WM_INITDIALOG comes last, when all controls can be
        // found. For the first case, with four controls, that makes 2 + 8 + 1 = 11 deliveries.
        std::vector<std::pair<HWND, UINT>> expected{{dialog, WM_CREATE}};
        if (c.sendsFont) expected.emplace_back(dialog, WM_SETFONT);
        for (const Control& want : c.controls) {
            // Stops the test if the dialog has fewer controls than listed, before the null handle
            // is used below.
            ASSERT_NE(control, nullptr) << want.id;
            EXPECT_EQ(GetDlgItem(dialog, want.id), control);
            EXPECT_EQ(GetDlgCtrlID(control), want.id);
            char name[32], text[32];
            GetClassNameA(control, name, sizeof name);
            EXPECT_STREQ(name, want.className);
            GetWindowTextA(control, text, sizeof text);
            EXPECT_STREQ(text, want.text);
            // Compared as a whole, so a style bit added or lost during creation fails the test.
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), want.style);
            RECT p = Placed(control);
            EXPECT_EQ(p.left, want.pixels.left) << want.id;
            EXPECT_EQ(p.top, want.pixels.top) << want.id;
            EXPECT_EQ(p.right, want.pixels.right) << want.id;
            EXPECT_EQ(p.bottom, want.pixels.bottom) << want.id;
            expected.emplace_back(control, WM_CREATE);
            if (c.sendsFont) expected.emplace_back(control, WM_SETFONT);
            control = GetWindow(control, GW_HWNDNEXT);
        }
        // A window left over here would be a control that the template does not have.
        EXPECT_EQ(control, nullptr);
        expected.emplace_back(dialog, WM_INITDIALOG);
        EXPECT_EQ(Deliveries(spy, {WM_CREATE, WM_SETFONT, WM_INITDIALOG}), expected);
        EXPECT_EQ(g_initParam, 1234);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogCreate, TemplateFontReachesDialogAndControls) {
    HWND dialog = Create(TemplateBuilder(WS_CHILD | DS_SETFONT, 0, 0, 10, 10)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Font(9, "Some Face")
                             .Item(kChildVisible, 0, 0, 4, 4, 1, 0x80, "b")
                             .Bytes());
    ASSERT_NE(dialog, nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    // The very same handle, not merely an equal font: one font is made and shared by the dialog
    // and its controls.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, 1, WM_GETFONT, 0, 0)), font);
    std::string face;
    int points = 0;
    // Face and size come back as the template gave them, the size in points and not in pixels.
    ASSERT_TRUE(win32::testkit::DialogFont(font, &face, &points));
    EXPECT_EQ(face, "Some Face");
    EXPECT_EQ(points, 9);
    // The font is a real one, owned by the dialog and gone with it.
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    // Counted while the font exists, so that destroying the dialog must lower the number by
    // exactly one. A separate font for each control would show up as a larger drop.
    size_t live = win32::testkit::LiveGdiObjects();
    DestroyWindow(dialog);
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), live - 1);
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST_F(DialogCreate, BaseUnitsFollowTheFontAtTheDisplaysPixelsPerInch) {
    // The panel's 106 x 130 units with a face no machine has, drawn with the
    // installed Arial-compatible face: at 96 dpi 8 points is 11 pixels to the
    // em (letters averaging 6, cell 12), 9 points 12 (7, 14); at 120 dpi 8
    // points is 13 (7, 15) and 9 points 15 (8, 17).
    const struct {
        int points;
        int dpi;
        int baseX;
        int baseY;
    } cases[] = {{8, 96, 6, 12}, {9, 96, 7, 14}, {8, 120, 7, 15}, {9, 120, 8, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points at " + std::to_string(c.dpi) + " dpi");
        // Has to come before creation, because that is when units are turned into pixels.
        ASSERT_TRUE(win32::testkit::SetLogicalDpi(c.dpi));
        HWND dialog = Create(TemplateBuilder(WS_CHILD | DS_SETFONT, 0, 0, 106, 130)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Font(static_cast<WORD>(c.points), "MS Sans Serif")
                                 .Bytes());
        // Put back before the assertion that can leave the test, so that a failure does not leave
        // 120 dpi behind. The dialog keeps the size it was created with.
        win32::testkit::SetLogicalDpi(96);
        ASSERT_NE(dialog, nullptr);
        RECT r;
        GetClientRect(dialog, &r);
        // The dialog has no border, so its client area is its full size. For 8 points at 120 dpi,
        // 106*7/4 is 185.5 and MulDiv rounds it to 186; 130*15/8 is 243.75 and becomes 244.
        EXPECT_EQ(r.right, MulDiv(106, c.baseX, 4));
        EXPECT_EQ(r.bottom, MulDiv(130, c.baseY, 8));
    }
    // Without a template font: the system font's 8 x 16, scaled to the display.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    ASSERT_TRUE(win32::testkit::SetLogicalDpi(120));
    // Width is in the low word and height in the high word; 8*120/96 = 10 and 16*120/96 = 20.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(10, 20));
    win32::testkit::SetLogicalDpi(96);
}

TEST_F(DialogCreate, InitDialogResultDecidesTheFocusAndStyleTheVisibility) {
    // Only control 3 can take the initial focus: the label is no tab stop, and control 2 is one
    // but is disabled.
    auto bytes = [](DWORD style) {
        return TemplateBuilder(WS_CHILD | style, 0, 0, 40, 40)
            .Name(nullptr)
            .Name(nullptr)
            .Name(nullptr)
            .Item(kChildVisible, 0, 0, 4, 4, 1, 0x82, "label")
            .Item(kChildVisible | WS_TABSTOP | WS_DISABLED, 0, 10, 4, 4, 2, 0x80, "off")
            .Item(kChildVisible | WS_TABSTOP, 0, 20, 4, 4, 3, 0x80, "on")
            .Bytes();
    };
    struct Case {
        // What WM_INITDIALOG returns: TRUE lets the dialog set the focus to the proposed control,
        // FALSE keeps it from doing so.
        INT_PTR initResult;
        DWORD style;
        int focusedId;  // 0: no focus
    } cases[] = {{FALSE, WS_VISIBLE, 0}, {TRUE, WS_VISIBLE, 3}, {TRUE, 0, 3}};
    for (const Case& c : cases) {
        // Each case starts without a focus, so a null focus afterwards shows that the dialog left
        // it alone.
        SetFocus(nullptr);
        g_initResult = c.initResult;
        MessageSpy spy(nullptr);
        HWND dialog = Create(bytes(c.style));
        ASSERT_NE(dialog, nullptr);
        auto init = spy.Only(WM_INITDIALOG);
        ASSERT_EQ(init.size(), 1u);
        // The control is proposed in wParam in every case, even where the procedure then declines
        // it by returning FALSE.
        EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 3)));  // first enabled tab stop
        // The last case has no WS_VISIBLE and still expects control 3 to get the focus, so a
        // hidden dialog is no reason to skip it.
        EXPECT_EQ(GetFocus(), c.focusedId ? GetDlgItem(dialog, c.focusedId) : nullptr);
        // IsWindowVisible also looks at the ancestors, so the visible cases need host_ to be
        // shown.
        EXPECT_EQ(IsWindowVisible(dialog) != FALSE, (c.style & WS_VISIBLE) != 0);
        DestroyWindow(dialog);
    }
}

// Every cut of a well-formed template runs out inside some field: each must
// fail before any window exists.
TEST_F(DialogCreate, TruncatedTemplatesCreateNothing) {
    // Holds each kind of field once: an ordinal and a string for a class, titles, a font, and an
    // item with creation data at the very end. The longest cut therefore loses just the last data
    // byte.
    std::vector<BYTE> full = TemplateBuilder(WS_CHILD | DS_SETFONT, 0, 0, 40, 40)
                                 .Name(nullptr)
                                 .Ordinal(5)
                                 .Name("Title")
                                 .Font(8, "Face")
                                 .Item(kChildVisible, 0, 0, 4, 4, 1, 0x80, "one")
                                 .Item(kChildVisible, 0, 0, 4, 4, 2, "testwnd", "two", {9, 9, 9})
                                 .Bytes();
    // The whole template has to work first; otherwise the cuts might be failing for some reason
    // other than their length.
    ASSERT_NE(Create(full), nullptr);
    for (size_t length = 0; length < full.size(); ++length) {
        std::vector<BYTE> cut(full.begin(), full.begin() + length);
        if (cut.empty()) continue;  // a global block has at least one byte
        MessageSpy spy(nullptr);
        EXPECT_EQ(Create(cut), nullptr) << "length " << length;
        // WM_NCCREATE is sent ahead of WM_CREATE, so a count of zero also rules out a dialog that
        // was made and then destroyed again.
        EXPECT_EQ(spy.Count(WM_NCCREATE), 0u) << "length " << length;
    }
}

// A template read in place from a module's resources is bounded by its
// resource: one whose items run past the resource's end is refused, and
// nothing beyond the resource data is read (the buffer below ends there).
TEST_F(DialogCreate, TemplateInAResourceIsBoundedByIt) {
    std::vector<BYTE> good = TemplateBuilder(WS_CHILD, 0, 0, 40, 40)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Item(kChildVisible, 0, 0, 4, 4, 1, 0x80, "one")
                                 .Bytes();
    std::vector<BYTE> cut = good;
    // The item count follows the two 4-byte style fields, so its low byte is at offset 8.
    cut[8] = 2;  // two items promised, one present
    // Built once and never freed, so the pointer given to RegisterStaticModule stays valid for the
    // rest of the process, even if the test is repeated. The lambda runs at once, so its
    // references to the local vectors do not outlive them.
    static std::vector<uint8_t>* resources = [&] {
        restest::ResBuilder res;
        // Type 5 is the number behind RT_DIALOG, which the lookup below asks for.
        res.Add(uint16_t(5), uint16_t(101), std::vector<uint8_t>(good.begin(), good.end()));
        res.Add(uint16_t(5), uint16_t(102), std::vector<uint8_t>(cut.begin(), cut.end()));
        return new std::vector<uint8_t>(res.bytes());
    }();
    static HINSTANCE module =
        win32::testkit::RegisterStaticModule("/fixture/dialogs.so", resources->data(), resources->size());
    ASSERT_NE(module, nullptr);
    for (int id : {101, 102}) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
        ASSERT_NE(found, nullptr);
        // Passed on without a GlobalTemplate copy, since a global block would bring a size of its
        // own and the resource's limit would go untested.
        auto* bytes = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(module, found)));
        HWND dialog = CreateDialogIndirectParamA(module, bytes, host_, TestDialogProc, 0);
        EXPECT_EQ(dialog != nullptr, id == 101) << id;
        // Made without Create and therefore not in made_, so it is destroyed here.
        if (dialog) DestroyWindow(dialog);
    }
}

TEST_F(DialogCreate, ControlOfUnknownClassFailsTheDialogUnlessTold) {
    // The cast gives both list elements the same type, which the braced list needs.
    for (DWORD extra : {0ul, static_cast<unsigned long>(DS_NOFAILCREATE)}) {
        MessageSpy spy(nullptr);
        // The order of the items matters: the button comes before the unknown class, so there are
        // already windows to undo when creation fails.
        HWND dialog = Create(TemplateBuilder(WS_CHILD | extra, 0, 0, 40, 40)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Name(nullptr)
                                 .Item(kChildVisible, 0, 0, 4, 4, 1, 0x80, "fine")
                                 .Item(kChildVisible, 0, 0, 4, 4, 2, "nosuchclass", "")
                                 .Bytes());
        if (extra) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_NE(GetDlgItem(dialog, 1), nullptr);
            // With DS_NOFAILCREATE just the control that could not be made is left out.
            EXPECT_EQ(GetDlgItem(dialog, 2), nullptr);
        } else {
            EXPECT_EQ(dialog, nullptr);
            EXPECT_EQ(spy.Count(WM_NCCREATE), spy.Count(WM_NCDESTROY));  // the made windows are gone again
            EXPECT_EQ(spy.Count(WM_INITDIALOG), 0u);
        }
    }
}

TEST_F(DialogCreate, CreationDataReachesWmCreate) {
    std::vector<BYTE> seen;
    CurrentHandler() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_CREATE) {
            auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
            // The size word leads the data, and its low byte alone is enough for a size this
            // small. Windows created without data may have a null pointer here. The bytes are
            // copied during the message because the template block is freed when Create returns.
            if (auto* data = static_cast<const BYTE*>(create->lpCreateParams)) seen.assign(data, data + data[0]);
        }
        return false;
    };
    ASSERT_NE(Create(TemplateBuilder(WS_CHILD, 0, 0, 40, 40)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Name(nullptr)
                         .Item(kChildVisible, 0, 0, 4, 4, 1, "testwnd", "", {7, 8})
                         .Bytes()),
              nullptr);
    EXPECT_EQ(seen, (std::vector<BYTE>{4, 0, 7, 8}));  // the size word counts itself
}

TEST_F(DialogCreate, DefDlgProcReturnsTheMessageResultForHandledMessages) {
    HWND dialog = Create(TemplateBuilder(WS_CHILD | WS_VISIBLE, 0, 0, 40, 40)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Item(kChildVisible, 0, 0, 10, 10, 7, 0x80, "help")
                             .Item(kChildVisible, 0, 20, 10, 10, 8, 0x80, "other")
                             .Bytes());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDialogProc));
    HWND help = GetDlgItem(dialog, 7), other = GetDlgItem(dialog, 8);
    // The lParam has the hit-test code in its low word and the mouse message in its high word.
    EXPECT_EQ(SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(help), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    // The slot keeps its value between messages, so the TRUE stored for control 7 is cleared
    // before the other control is tried.
    SetWindowLongA(dialog, DWL_MSGRESULT, 0);
    EXPECT_EQ(SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(other), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              FALSE);
    // Not handled: the default processing stores the text.
    SetWindowTextA(dialog, "panel");
    char text[8];
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, "panel");
}

// Claims no message at all, so WM_ERASEBKGND gets the default dialog processing.
INT_PTR CALLBACK LeavesEraseToDefault(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A dialog whose procedure claims WM_ERASEBKGND and paints nothing shows
// what its parent painted beneath it, as on a screen; one that leaves the
// message to the default is erased in the dialog's colour; a top-level one
// that claims it keeps its new, black surface.
TEST_F(DialogCreate, ABackgroundLeftUnerasedShowsWhatTheParentPaintedBeneath) {
    // The colour of LTGRAY_BRUSH, with which the parent's class is registered below.
    const COLORREF grey = RGB(192, 192, 192);
    ASSERT_NE(Register("greyhost", 0, 0, nullptr, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))), 0);
    HWND parent = Top(0, 0, 300, 200, "greyhost");
    struct Case {
        const char* what;
        DLGPROC proc;
        HWND parent;
        COLORREF shown;
    } cases[] = {
        {"claimed: the parent's brush beneath", TestDialogProc, parent, grey},
        {"left to the default: the face colour", LeavesEraseToDefault, parent, GetSysColor(COLOR_BTNFACE)},
        {"claimed at the top level: the new surface", TestDialogProc, nullptr, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // A child window cannot be created without a parent, so the case with a null parent uses
        // WS_POPUP.
        const DWORD style = (c.parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
        GlobalTemplate copy(TemplateBuilder(style, 10, 10, 60, 40).Name(nullptr).Name(nullptr).Name(nullptr).Bytes());
        // Called directly because Create always uses host_ and TestDialogProc, and here both vary.
        HWND dialog = CreateDialogIndirectParamA(TestInstance(), copy.get(), c.parent, c.proc, 0);
        ASSERT_NE(dialog, nullptr) << c.what;
        made_.push_back(dialog);
        // For a child, painting starts at the parent, whose brush has to be on the surface before
        // the dialog can let it show.
        win32::testkit::PaintAll(c.parent ? c.parent : dialog);
        RECT client;
        GetClientRect(dialog, &client);
        // Two opposite corners and the centre. The 60 by 40 units come to 120 by 80 pixels, and
        // since right and bottom are exclusive the last point is (119, 79).
        for (POINT at :
             {POINT{0, 0}, POINT{client.right / 2, client.bottom / 2}, POINT{client.right - 1, client.bottom - 1}})
            EXPECT_EQ(win32::testkit::PixelAt(dialog, at.x, at.y), c.shown) << c.what << " at " << at.x << "," << at.y;
    }
}

TEST_F(DialogCreate, HelpersAddressControlsById) {
    HWND dialog = Create(TemplateBuilder(WS_CHILD, 0, 0, 40, 40)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Name(nullptr)
                             .Item(kChildVisible | BS_CHECKBOX, 0, 0, 10, 10, 11601, 0x80, "lock")
                             .Item(kChildVisible, 0, 20, 10, 10, 11300, 0x82, "50%")
                             .Bytes());
    ASSERT_NE(dialog, nullptr);
    char text[8] = "x";
    EXPECT_TRUE(SetDlgItemTextA(dialog, 11300, "75%"));
    // The length returned does not count the terminating null.
    EXPECT_EQ(GetDlgItemTextA(dialog, 11300, text, sizeof text), 3u);
    EXPECT_STREQ(text, "75%");
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11601), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(CheckDlgButton(dialog, 11601, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11601), static_cast<UINT>(BST_CHECKED));
    // Missing controls: nothing happens, nothing breaks.
    EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
    EXPECT_FALSE(SetDlgItemTextA(dialog, 4242, "x"));
    EXPECT_EQ(GetDlgItemTextA(dialog, 4242, text, sizeof text), 0u);
    // The buffer still held "75%" from above, so this shows that it is emptied even when there is
    // no such control.
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(CheckDlgButton(dialog, 4242, BST_CHECKED));
    // The same value as BST_UNCHECKED, so the result alone does not tell a missing control from an
    // unchecked one.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 4242), 0u);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 4242, WM_GETTEXTLENGTH, 0, 0), 0);
}

}  // namespace
