// The settings panel under any sequence of the messages its dialog
// procedure handles, with any parameters: commands from any control id,
// scroll notifications from any window (a slider of the panel, another
// control, a window that is not one, none), cursor requests, slider moves to
// any position, clicks and keys as a user makes them. The panel must keep
// every level within what the sliders allow, never crash, and leave no
// block, window, class or GDI object behind once the phase ends.
//
// Input: a byte choosing the data type, then three bytes per step: what to
// do, which control, and a value.
#include <windows.h>

#include <commctrl.h>

#include "fuzz/fuzz_check.h"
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

    for (size_t at = 1; at + 3 <= size && at < 1 + 3 * 64; at += 3) {
        const uint8_t action = data[at], which = data[at + 1], value = data[at + 2];
        HWND target = Window(panel, which % 16);
        const WPARAM wide = static_cast<WPARAM>(value) * 0x01010101u;
        switch (action % 10) {
        case 0:
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), value), reinterpret_cast<LPARAM>(target));
            break;
        case 1: SendMessageA(panel, WM_COMMAND, wide, reinterpret_cast<LPARAM>(target)); break;
        case 2: SendMessageA(panel, WM_HSCROLL, MAKEWPARAM(value % 9, value), reinterpret_cast<LPARAM>(target)); break;
        case 3: SendMessageA(panel, WM_VSCROLL, wide, reinterpret_cast<LPARAM>(target)); break;
        case 4:
            SendMessageA(panel, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            break;
        case 5:
            if (IsWindow(target)) SendMessageA(target, TBM_SETPOS, TRUE, static_cast<int8_t>(value));
            break;
        case 6:
            if (IsWindow(target)) win32::testkit::Click(target);
            break;
        case 7:
            if (IsWindow(target)) {
                SetFocus(target);
                static const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP,  VK_DOWN, VK_PRIOR,
                                            VK_NEXT, VK_HOME,  VK_END, VK_SPACE};
                win32::testkit::PressKey(keys[value % 9]);
            }
            break;
        case 8: SendMessageA(panel, WM_INITDIALOG, 0, 0); break;
        default:
            InvalidateRect(panel, nullptr, TRUE);
            UpdateWindow(panel);
            break;
        }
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
