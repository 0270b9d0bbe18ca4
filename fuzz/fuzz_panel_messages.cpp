// The settings panel under any sequence of the messages its dialog
// procedure and its controls handle, with any parameters: commands from any
// control id, scroll notifications from any window (a slider of the panel,
// another control, a window that is not one, none), cursor requests, slider
// moves to any position, clicks and keys as a user makes them. The panel
// must keep every level within what the sliders allow, never crash, and
// leave no block, window, class or GDI object behind once the phase ends.
//
// Input: a byte choosing the data type, then message records
// (message_records.h) over the table below, at most kMostRecords of them.
#include <windows.h>

#include <commctrl.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/message_records.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/input_kit.h"
#include "platform/win32/testkit/message_boxes.h"
#include "records/fx_exports.h"
#include "plugin/threshold_params.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

HWND TheHost() {
    static HWND host = [] {
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.hInstance = reinterpret_cast<HINSTANCE>(0x7300);
        hostClass.lpszClassName = "fuzzhost";
        RegisterClassA(&hostClass);
        HWND frame = CreateWindowExA(0, "fuzzhost", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                     hostClass.hInstance, nullptr);
        return CreateWindowExA(0, "fuzzhost", "host", WS_CHILD | WS_VISIBLE, 10, 10, 300, 300, frame, nullptr,
                               hostClass.hInstance, nullptr);
    }();
    return host;
}

// The panel's controls, and a few windows that are not its own.
HWND Window(HWND panel, uint8_t which) {
    static const int ids[] = {kPanelRows[0].slider,
                              kPanelRows[1].slider,
                              kPanelRows[2].slider,
                              kPanelRows[3].slider,
                              kPanelRows[0].value,
                              kPanelRows[0].patch,
                              kPanelRows[3].patch,
                              IDC_LOCK,
                              IDC_TITLE};
    const size_t count = sizeof ids / sizeof ids[0];
    if (which < count) return GetDlgItem(panel, ids[which]);
    switch (which % 4) {
    case 0: return panel;
    case 1: return TheHost();
    case 2: return nullptr;
    default: return reinterpret_cast<HWND>(static_cast<uintptr_t>(which) * 4099u);  // not a window
    }
}

// The messages the panel's dialog procedure, its sliders and its buttons
// handle, and a user's clicks, keys and repaints.
using fuzz::Arg;
using fuzz::How;
const fuzz::MessageKind kMessages[] = {
    {WM_COMMAND, Arg::IdCode, Arg::Window, How::SendToOwner},
    {WM_COMMAND, Arg::Value, Arg::Window, How::SendToOwner},
    {WM_HSCROLL, Arg::ScrollCode, Arg::Window, How::SendToOwner},
    {WM_VSCROLL, Arg::ScrollCode, Arg::Window, How::SendToOwner},
    {WM_SETCURSOR, Arg::Window, Arg::HitTest, How::SendToOwner},
    {WM_INITDIALOG, Arg::Zero, Arg::Zero, How::SendToOwner},
    {WM_DRAWITEM, Arg::Zero, Arg::Zero, How::SendToOwner},
    {WM_MEASUREITEM, Arg::Zero, Arg::Zero, How::SendToOwner},
    {TBM_SETPOS, Arg::Bool, Arg::Value, How::Send},
    {TBM_GETPOS, Arg::Zero, Arg::Zero, How::Send},
    {WM_KEYDOWN, Arg::Key, Arg::KeyFlags, How::Send},
    {WM_KEYUP, Arg::Key, Arg::KeyFlags, How::Send},
    {WM_LBUTTONDOWN, Arg::Bool, Arg::Point, How::Send},
    {WM_MOUSEMOVE, Arg::Bool, Arg::Point, How::Send},
    {WM_LBUTTONUP, Arg::Zero, Arg::Point, How::Send},
    {WM_LBUTTONDBLCLK, Arg::Bool, Arg::Point, How::Send},
    {BM_CLICK, Arg::Zero, Arg::Zero, How::Send},
    {BM_SETCHECK, Arg::Bool, Arg::Zero, How::Send},
    {0, Arg::Zero, Arg::Point, How::Click},
    {0, Arg::Key, Arg::Zero, How::PressKey},
    {0, Arg::Zero, Arg::Zero, How::Paint},
    {TBM_GETRANGEMIN, Arg::Zero, Arg::Zero, How::Send},
    {TBM_GETRANGEMAX, Arg::Zero, Arg::Zero, How::Send},
    {TBM_GETNUMTICS, Arg::Zero, Arg::Zero, How::Send},
    {TBM_SETPAGESIZE, Arg::Zero, Arg::Value, How::Send},
    {TBM_SETLINESIZE, Arg::Zero, Arg::Value, How::Send},
    {TBM_GETPAGESIZE, Arg::Zero, Arg::Zero, How::Send},
    {TBM_GETLINESIZE, Arg::Zero, Arg::Zero, How::Send},
    {WM_CAPTURECHANGED, Arg::Zero, Arg::Window, How::Send},
};
constexpr size_t kMostRecords = 64;

// What a record's bytes choose among: the panel's windows and their ids.
struct Choices {
    HWND panel;
    HWND Window(uint8_t which) const { return ::Window(panel, which % 16); }
    int Id(uint8_t which) const { return GetDlgCtrlID(Window(which)); }
    const char* Text(uint8_t) const { return ""; }
};

void Deliver(HWND panel, const fuzz::MessageRecord& record) {
    const Choices choices{panel};
    const WPARAM wParam = fuzz::Param(record.kind->w, record.w, choices);
    const LPARAM lParam = static_cast<LPARAM>(fuzz::Param(record.kind->l, record.l, choices));
    HWND target = choices.Window(record.window);
    switch (record.kind->how) {
    case How::SendToOwner: SendMessageA(panel, record.kind->message, wParam, lParam); break;
    case How::Send:
        if (IsWindow(target)) SendMessageA(target, record.kind->message, wParam, lParam);
        break;
    case How::Click:
        if (IsWindow(target)) win32::testkit::Click(target, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case How::PressKey:
        if (IsWindow(target)) {
            SetFocus(target);
            win32::testkit::PressKey(static_cast<UINT>(wParam));
        }
        break;
    case How::Paint:
        if (IsWindow(target)) {
            InvalidateRect(target, nullptr, TRUE);
            UpdateWindow(target);
        }
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = DllMain(StaticModuleInstance(), DLL_PROCESS_ATTACH, nullptr) && TheHost();
    FUZZ_CHECK(ready);
    if (size < 1) return 0;
    static const int kTypes[] = {0, 3, 4, 1, 2, 7};
    const size_t blocks = win32::testkit::LiveGlobalBlocks();
    const size_t objects = win32::testkit::LiveGdiObjects();

    ParmsRecord record;
    std::memset(&record, 0, sizeof record);
    record.parentWindow = TheHost();
    record.dataType = static_cast<FRMDATATYPE>(kTypes[data[0] % 6]);
    std::strcpy(record.fontFace, "Sans");
    record.fontSize = 8;
    FUZZ_CHECK(FXBeginParms(&record, (data[0] & 0x80) ? nullptr : "0 10 20 30 40") == 1);
    HWND panel = GetWindow(TheHost(), GW_CHILD);
    FUZZ_CHECK(panel != nullptr);

    for (size_t at = 1, n = 0; at + fuzz::kRecordBytes <= size && n < kMostRecords; at += fuzz::kRecordBytes, ++n) {
        Deliver(panel, fuzz::ReadRecord(data + at, kMessages, sizeof kMessages / sizeof kMessages[0]));
        win32::testkit::ClearMessageBoxes();
        FUZZ_CHECK(IsWindow(panel));
    }

    // What the panel stored are levels its sliders can show.
    char* text = FXGetParms(&record);
    FUZZ_CHECK(text != nullptr);
    ThresholdParams params;
    ParseThresholdParams(text, &params);
    GlobalUnlock(GlobalHandle(text));
    GlobalFree(GlobalHandle(text));
    for (int32_t level : {params.level1, params.level2, params.level3, params.level4})
        FUZZ_CHECK(level >= 0 && level <= 100);

    SetFocus(nullptr);
    ReleaseCapture();
    FUZZ_CHECK(FXEndParms(&record) == 1);
    FUZZ_CHECK(!IsWindow(panel));
    FUZZ_CHECK(GetWindow(TheHost(), GW_CHILD) == nullptr);
    FUZZ_CHECK(win32::testkit::LiveGlobalBlocks() == blocks);
    FUZZ_CHECK(win32::testkit::LiveGdiObjects() == objects);
    return 0;
}
