// Classes, windows, texts, longs, z-order, focus and destruction order.
#include "platform/win32/user/user_test_window.h"

#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/input_kit.h"

namespace {

using namespace user_test;
using win32::testkit::MessageSpy;

// Drives the Win32 window calls on small trees of real windows and checks return values, resulting
// state and the messages sent on the way. The fixture gives each test two fresh classes; a test
// builds its windows with Top and Child, then usually attaches a MessageSpy just before the step
// it measures, so setup traffic stays out of the record. Tests that must step into a message
// install a lambda in CurrentHandler, which TestProc asks before the default procedure. Those
// lambdas may capture locals by reference, because TearDown clears the handler before it destroys
// the remaining windows.
class UserWindow : public WindowTest {};

TEST_F(UserWindow, SecondRegistrationFailsUntilUnregistered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestProc;
    wc.hInstance = TestInstance();
    wc.lpszClassName = "TESTWND";  // names compare without regard to case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // Another instance may use the name.
    wc.hInstance = reinterpret_cast<HINSTANCE>(0x6000);
    // A class is identified by its name together with its instance, so this registration leaves
    // the fixture's own class alone.
    ATOM other = RegisterClassA(&wc);
    EXPECT_NE(other, 0);
    EXPECT_TRUE(UnregisterClassA("testwnd", wc.hInstance));

    // A class with a live window stays; without windows it goes and can come back.
    HWND window = Top(0, 0, 10, 10);
    // The refusal must leave the class registered, or the same call after DestroyWindow could not
    // succeed.
    EXPECT_FALSE(UnregisterClassA("testwnd", TestInstance()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("testwnd", TestInstance()));
    // The class is already gone, so the same call now has nothing to remove.
    EXPECT_FALSE(UnregisterClassA("testwnd", TestInstance()));
    wc.hInstance = TestInstance();
    // Registered directly, yet still cleaned up: SetUp left "testwnd" in classes_, and TearDown's
    // unregistration ignores case.
    EXPECT_NE(RegisterClassA(&wc), 0);
}

// A null instance is the program's own module.
TEST_F(UserWindow, NullInstanceIsTheProgram) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "programwnd";
    // This bypasses Register, and TearDown unregisters only under TestInstance(), so the test has
    // to remove the class itself.
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.hInstance = program;
    EXPECT_EQ(RegisterClassA(&wc), 0);  // the same class
    HWND window = CreateWindowExA(0, "programwnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, program, nullptr);
    EXPECT_NE(window, nullptr);
    // The window has to go first, since a class with a live window cannot be unregistered.
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("programwnd", program));
    // Fails because null and the program's handle name one class, which the line before removed.
    // Had the null registration made a second class, this call would succeed.
    EXPECT_FALSE(UnregisterClassA("programwnd", nullptr));
}

// Each case spoils one field of an otherwise complete record, so a refusal can be put down to that
// field alone.
TEST_F(UserWindow, RegistrationRejectsUnusableRecords) {
    WNDCLASSA good{};
    good.lpfnWndProc = TestProc;
    good.hInstance = TestInstance();
    good.lpszClassName = "unusable";
    struct Case {
        const char* what;
        void (*spoil)(WNDCLASSA*);
    } cases[] = {
        {"no name", [](WNDCLASSA* wc) { wc->lpszClassName = nullptr; }},
        {"empty name", [](WNDCLASSA* wc) { wc->lpszClassName = ""; }},
        {"no procedure", [](WNDCLASSA* wc) { wc->lpfnWndProc = nullptr; }},
        {"negative window extra", [](WNDCLASSA* wc) { wc->cbWndExtra = -4; }},
        {"negative class extra", [](WNDCLASSA* wc) { wc->cbClsExtra = -1; }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage out of the next.
        WNDCLASSA wc = good;
        c.spoil(&wc);
        EXPECT_EQ(RegisterClassA(&wc), 0) << c.what;
    }
}

// Looks up built-in classes by name, in either letter case, and by atom. The atom 0x8002 is 32770
// in decimal, the number in "#32770", so the first two cases must give the same answer.
TEST_F(UserWindow, SystemClassesAnswerForAnyInstance) {
    struct Case {
        LPCSTR name;
        WNDPROC proc;  // null: any
        int windowExtra;
    } cases[] = {
        {"#32770", DefDlgProcA, DLGWINDOWEXTRA},
        {MAKEINTATOM(0x8002), DefDlgProcA, DLGWINDOWEXTRA},
        {"button", nullptr, -1},
        {"STATIC", nullptr, -1},
    };
    // The cast gives both list elements the type HINSTANCE; a bare nullptr would keep the list's
    // type from being deduced.
    for (HINSTANCE instance : {static_cast<HINSTANCE>(nullptr), TestInstance()}) {
        for (const Case& c : cases) {
            WNDCLASSA wc{};
            ASSERT_TRUE(GetClassInfoA(instance, c.name, &wc));
            EXPECT_NE(wc.lpfnWndProc, nullptr);
            if (c.proc) {
                EXPECT_EQ(wc.lpfnWndProc, c.proc);
            }
            // A negative windowExtra in the table means the size is not checked for that class.
            if (c.windowExtra >= 0) {
                EXPECT_EQ(wc.cbWndExtra, c.windowExtra);
            }
            // The record carries the instance that was asked about, not one fixed owner of the
            // system class.
            EXPECT_EQ(wc.hInstance, instance);
        }
    }
    WNDCLASSA wc{};
    EXPECT_FALSE(GetClassInfoA(nullptr, "no such class", &wc));
}

// A class copied from the system dialog class with a new name, brush and
// instance makes windows whose procedure is DefDlgProcA.
TEST_F(UserWindow, ClassCopiedFromDialogClassWorks) {
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, MAKEINTATOM(0x8002), &wc));
    wc.lpszClassName = "copydlg";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.hInstance = TestInstance();
    ASSERT_NE(RegisterClassA(&wc), 0);
    // RegisterClassA was called directly, so the name is added by hand for TearDown to unregister.
    classes_.push_back("copydlg");
    HWND dialog = Top(0, 0, 20, 20, "copydlg");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(dialog, GWL_WNDPROC)), DefDlgProcA);
    char name[16];
    // The count leaves out the terminator: seven letters, though eight bytes are written.
    EXPECT_EQ(GetClassNameA(dialog, name, sizeof name), 7);
    EXPECT_STREQ(name, "copydlg");
    EXPECT_EQ(GetClassNameA(dialog, name, 4), 3);  // cut, and terminated
    EXPECT_STREQ(name, "cop");
    // Without a dialog procedure the default erases with the new brush.
    win32::testkit::PaintAll(dialog);
    EXPECT_EQ(win32::testkit::PixelAt(dialog, 5, 5), RGB(192, 192, 192));
}

TEST_F(UserWindow, SpyWatchesDescendantsCreatedLaterUntilStopped) {
    HWND parent = Top(0, 0, 50, 50);
    // Both spies start before the children exist. The first follows the parent alone, the second
    // also its descendants.
    MessageSpy own(parent), family(parent, true);
    HWND child = Child(parent, 1, 0, 0, 5, 5);
    HWND grandchild = Child(child, 2, 0, 0, 2, 2);
    SendMessageA(grandchild, WM_USER, 1, 2);
    SendMessageA(parent, WM_USER, 3, 4);
    // Stopping ends the recording but keeps what was gathered, so the checks below still read it.
    // The message with 5 and 6 comes too late to be counted.
    family.Stop();
    SendMessageA(child, WM_USER, 5, 6);
    ASSERT_EQ(family.Only(WM_USER).size(), 2u);
    EXPECT_EQ(family.Only(WM_USER)[0].window, grandchild);
    EXPECT_EQ(family.Only(WM_USER)[0].wParam, 1u);
    EXPECT_EQ(family.Only(WM_USER)[0].lParam, 2);
    EXPECT_EQ(family.Only(WM_USER)[1].window, parent);
    EXPECT_FALSE(family.To(child).empty());  // its creation messages
    ASSERT_EQ(own.Only(WM_USER).size(), 1u);
    EXPECT_EQ(own.Only(WM_USER)[0].wParam, 3u);
    EXPECT_TRUE(own.To(child).empty());
}

// A long takes four bytes, so with eight extra bytes the valid offsets run from 0 to 4. Offset 5
// would need bytes 5 to 8, and byte 8 is already outside.
TEST_F(UserWindow, ExtraBytesStartZeroAndStayInRange) {
    HWND window = Top(0, 0, 10, 10);  // 8 extra bytes
    EXPECT_EQ(GetWindowLongA(window, 0), 0);
    EXPECT_EQ(GetWindowLongA(window, 4), 0);
    EXPECT_EQ(SetWindowLongA(window, 4, 0x12345678), 0);
    EXPECT_EQ(GetWindowLongA(window, 4), 0x12345678);
    EXPECT_EQ(SetWindowLongA(window, 4, 7), 0x12345678);
    // Zero is also a legitimate stored value, so the last error is cleared first to tell a failure
    // from a zero.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongA(window, 5), 0);  // would reach past the end
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(SetWindowLongA(window, 8, 1), 0);
    // The refused write at offset 8 must not have touched the neighbouring long.
    EXPECT_EQ(GetWindowLongA(window, 4), 7);

    // For a child window the menu argument of CreateWindowExA carries the control id, which is how
    // Child passes 42.
    HWND child = Child(window, 42, 0, 0, 5, 5, "testwnd", WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 42);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    EXPECT_EQ(GetParent(child), window);
}

TEST_F(UserWindow, TextsTravelThroughMessages) {
    HWND window = Top(0, 0, 10, 10);
    MessageSpy spy(window);
    EXPECT_TRUE(SetWindowTextA(window, "hello"));
    EXPECT_EQ(GetWindowTextLengthA(window), 5);
    char buffer[8];
    EXPECT_EQ(GetWindowTextA(window, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    // A size of 3 leaves room for two characters and the terminator, and the count returned is
    // that of the characters copied.
    EXPECT_EQ(GetWindowTextA(window, buffer, 3), 2);  // cut and terminated
    EXPECT_STREQ(buffer, "he");
    EXPECT_TRUE(SetWindowTextA(window, nullptr));
    EXPECT_EQ(GetWindowTextLengthA(window), 0);
    // Each of the six calls above sent exactly one message, in call order; an extra length query
    // inside GetWindowTextA would break this list.
    EXPECT_EQ(spy.Codes(),
              (std::vector<UINT>{WM_SETTEXT, WM_GETTEXTLENGTH, WM_GETTEXT, WM_GETTEXT, WM_SETTEXT, WM_GETTEXTLENGTH}));
    EXPECT_EQ(GetWindowTextA(nullptr, buffer, sizeof buffer), 0);
}

TEST_F(UserWindow, ZOrderFollowsCreationAndSetWindowPos) {
    HWND parent = Top(0, 0, 50, 50);
    HWND a = Child(parent, 1, 0, 0, 5, 5);
    HWND b = Child(parent, 2, 0, 0, 5, 5);
    HWND c = Child(parent, 3, 0, 0, 5, 5);
    // Walks the siblings from the topmost down, so the front of the vector is the top of the
    // z-order.
    auto order = [&] {
        std::vector<HWND> out;
        for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
        return out;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));  // the first created is on top
    // The cases build on each other: each starts from the order the one before left. From b, a, c,
    // for example, putting c on top gives c, b, a.
    struct Case {
        HWND window;
        HWND after;
        std::vector<HWND> expected;
    } cases[] = {
        {c, HWND_TOP, {c, a, b}},
        {c, HWND_BOTTOM, {a, b, c}},
        {a, b, {b, a, c}},
        {c, nullptr, {c, b, a}},  // a null insert-after window is the top
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(SetWindowPos(k.window, k.after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
        EXPECT_EQ(order(), k.expected);
    }
    // SWP_NOZORDER makes the call ignore HWND_TOP, so a stays at the bottom.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
}

TEST_F(UserWindow, SetWindowPosMovesSizesShowsAndHides) {
    HWND parent = Top(100, 50, 80, 60);
    // A style of 0 leaves out WS_VISIBLE, so the child starts hidden.
    HWND child = Child(parent, 1, 5, 6, 10, 12, "testwnd", 0);
    EXPECT_FALSE(IsWindowVisible(child));
    // 0x43: show without moving or sizing.
    EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(child));
    RECT r;
    GetWindowRect(child, &r);
    // The rectangle is in screen coordinates. The parent is a borderless popup, so its client area
    // starts at its own corner: 100 + 5 = 105 and 50 + 6 = 56, then the size of 10 by 12 gives 115
    // and 68.
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.top, 56);
    EXPECT_EQ(r.right, 115);
    EXPECT_EQ(r.bottom, 68);
    SetWindowPos(child, nullptr, 1, 2, 30, 40, SWP_NOZORDER);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // The child now sits at (1, 2) in the parent, so its client origin is 100 + 1 and 50 + 2 on
    // the screen.
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 52);
    ScreenToClient(parent, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW);
    EXPECT_FALSE(IsWindowVisible(child));
    // A visible child of a hidden parent is not visible.
    ShowWindow(child, SW_SHOW);
    // The return value tells the earlier visibility, not success. Only the parent is hidden; the
    // child keeps its own visible style.
    EXPECT_TRUE(ShowWindow(parent, SW_HIDE));  // it was visible
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(UserWindow, EnableWindowReportsThePreviousStateAndSendsOnChange) {
    HWND window = Top(0, 0, 10, 10);
    MessageSpy spy(window);
    // The return value is nonzero when the window was disabled before the call, so FALSE here is
    // no failure.
    EXPECT_FALSE(EnableWindow(window, FALSE));  // was enabled
    EXPECT_TRUE(EnableWindow(window, FALSE));   // was disabled; no message
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, TRUE));
    EXPECT_TRUE(IsWindowEnabled(window));
    // Three calls but two messages, as the middle one changed nothing.
    ASSERT_EQ(spy.Count(WM_ENABLE), 2u);
    EXPECT_EQ(spy.Only(WM_ENABLE)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(spy.Only(WM_ENABLE)[1].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(UserWindow, SetFocusKillsTheOldThenSetsTheNew) {
    HWND parent = Top(0, 0, 50, 50);
    HWND a = Child(parent, 1, 0, 0, 5, 5);
    HWND b = Child(parent, 2, 10, 0, 5, 5);
    EXPECT_EQ(SetFocus(a), nullptr);
    // A marker that is neither null nor a window made here, so a kill message that never arrived
    // cannot pass for a real answer.
    HWND focusDuringKill = reinterpret_cast<HWND>(1);
    CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (w == a && m == WM_KILLFOCUS) focusDuringKill = GetFocus();
        // Only observes: returning false lets the default procedure handle the message as usual.
        return false;
    };
    MessageSpy spy(parent, true);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    // The spy started after the first SetFocus, so these two are the whole traffic of moving the
    // focus from a to b.
    ASSERT_EQ(spy.Messages().size(), 2u);
    EXPECT_EQ(spy.Messages()[0].window, a);
    EXPECT_EQ(spy.Messages()[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(spy.Messages()[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(spy.Messages()[1].window, b);
    EXPECT_EQ(spy.Messages()[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(spy.Messages()[1].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(focusDuringKill, b);  // a window repainting on losing it no longer has it
    spy.Clear();
    EXPECT_EQ(SetFocus(b), b);  // no change, no messages
    EXPECT_TRUE(spy.Messages().empty());
    // Disabling the focus window takes the focus away.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserWindow, DestroyWindowOrder) {
    HWND parent = Top(0, 0, 50, 50);
    HWND a = Child(parent, 1, 0, 0, 5, 5);
    HWND a1 = Child(a, 11, 0, 0, 2, 2);
    HWND b = Child(parent, 2, 0, 0, 5, 5);
    SetFocus(a1);
    SetCapture(b);
    // Given no window, the spy records messages to all four windows of the tree.
    MessageSpy spy(nullptr);
    EXPECT_TRUE(DestroyWindow(parent));
    // WM_DESTROY reaches a window before its children and WM_NCDESTROY after them. The subtree of
    // a is finished completely before b is begun.
    std::vector<Delivery> expected{
        {parent, WM_DESTROY}, {a, WM_DESTROY}, {a1, WM_DESTROY},  {a1, WM_NCDESTROY},
        {a, WM_NCDESTROY},    {b, WM_DESTROY}, {b, WM_NCDESTROY}, {parent, WM_NCDESTROY},
    };
    // WM_KILLFOCUS is in the filter although none is expected, so a stray one would spoil the
    // comparison.
    EXPECT_EQ(Deliveries(spy, {WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND w : {parent, a, a1, b}) EXPECT_FALSE(IsWindow(w));
    // Focus and capture held inside the tree simply end, without messages
    // to windows that are going away.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(spy.Count(WM_KILLFOCUS) + spy.Count(WM_CAPTURECHANGED), 0u);
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(UserWindow, CreationMessagesAndRefusal) {
    // The spy must exist before the window, and cannot name it, because these messages are sent
    // before CreateWindowExA returns.
    MessageSpy spy(nullptr);
    HWND window = Top(0, 0, 10, 10);
    EXPECT_EQ(spy.Codes({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    char text[8];
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "top");
    // WM_CREATE returning -1 destroys the window and fails the creation.
    CurrentHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
        // WM_NCCREATE must still reach the default procedure, whose TRUE lets the creation get as
        // far as WM_CREATE.
        if (m != WM_CREATE) return false;
        *result = -1;
        return true;
    };
    spy.Clear();
    // Top stores the null handle in made_ as well; TearDown skips it through its IsWindow check.
    EXPECT_EQ(Top(0, 0, 10, 10), nullptr);
    EXPECT_EQ(spy.Codes({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", 0, 0, 0, 1, 1, nullptr, nullptr, TestInstance(), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// The child's default WM_SETCURSOR asks the parent first; a parent that
// answers TRUE keeps the cursor it chose.
TEST_F(UserWindow, SetCursorAsksTheParentFirst) {
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    ASSERT_NE(Register("testcross", 0, 0, cross), 0);
    HWND parent = Top(0, 0, 50, 50);
    HWND child = Child(parent, 1, 0, 0, 20, 20, "testcross");
    for (bool parentDecides : {true, false}) {
        // Cleared in each round, so a cursor left over from the round before cannot satisfy the
        // check.
        SetCursor(nullptr);
        CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* result) {
            // In the second round the parent declines too, its default leaves the message
            // unanswered, and the child's default goes on to set its class cursor, the cross.
            if (w != parent || m != WM_SETCURSOR || !parentDecides) return false;
            SetCursor(wait);
            *result = TRUE;
            return true;
        };
        MessageSpy spy(parent, true);
        win32::testkit::MouseMove(child, 3, 3);
        // The child gets the message first, and its default procedure passes it up to the parent.
        std::vector<Delivery> expected{{child, WM_SETCURSOR}, {parent, WM_SETCURSOR}};
        EXPECT_EQ(Deliveries(spy, {WM_SETCURSOR}), expected);
        auto first = spy.Only(WM_SETCURSOR)[0];
        // The parameters name the window under the mouse, the hit-test code in the low word and
        // the mouse message that caused it in the high word.
        EXPECT_EQ(first.wParam, reinterpret_cast<WPARAM>(child));
        EXPECT_EQ(LOWORD(first.lParam), HTCLIENT);
        EXPECT_EQ(HIWORD(first.lParam), WM_MOUSEMOVE);
        EXPECT_EQ(GetCursor(), parentDecides ? wait : cross);
    }
    // A class without a cursor gets the arrow.
    CurrentHandler() = nullptr;
    // Placed at (30, 30), clear of the first child, which covers 0 to 20. Its class "testwnd" was
    // registered without a cursor.
    HWND plain = Child(parent, 2, 30, 30, 10, 10);
    SetCursor(nullptr);
    win32::testkit::MouseMove(plain, 1, 1);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
