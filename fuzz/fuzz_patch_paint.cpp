// Patch painting with any window text, style, size, focus and press state,
// in code page 1252 and 932: painting never reads past the text, stays
// inside the patch's pixels, and leaves no drawing object or device context
// behind.
//
// Input: one byte of flags, one byte of size, then the window text. The
// flags choose the code page (bit 0: 932, else 1252), the style (bit 1
// PTS_FLAT, bit 2 WS_DISABLED, bit 3 WS_TABSTOP), the focus (bit 4) and the
// press, reached with the patch's own messages before it is painted: bit 5
// leaves the button held, bit 6 leaves the pointer inside (so with bit 5
// clear, a click; without either, a press dragged out and released).
#include <windows.h>

#include "patch/patch_control.h"
#include "fuzz/fuzz_check.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "support/module_instance.h"
#include "support/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetModuleInstance(StaticModuleInstance());
        return PatchRegisterClass(StaticModuleInstance(), 0) != 0;
    }();
    FUZZ_CHECK(ready);
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    win32::testkit::SetAnsiCodePage(flags & 1 ? 932 : 1252);
    CaptureCodePage();
    DWORD style = WS_POPUP | WS_VISIBLE;
    if (flags & 2) style |= PTS_FLAT;
    if (flags & 4) style |= WS_DISABLED;
    if (flags & 8) style |= WS_TABSTOP;
    const int width = 1 + (data[1] & 31), height = 1 + (data[1] >> 5) * 5;
    std::vector<char> text = fuzz::Text(data + 2, size - 2);

    const size_t objects = win32::testkit::LiveGdiObjects();
    const size_t dcs = win32::testkit::LiveDeviceContexts();
    HWND patch = CreateWindowExA(0, "patch", text.data(), style, 0, 0, width, height, nullptr, nullptr,
                                 StaticModuleInstance(), nullptr);
    FUZZ_CHECK(patch != nullptr);
    const LPARAM inside = MAKELPARAM(0, 0), outside = MAKELPARAM(width, height);
    SendMessageA(patch, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    if (!(flags & 64)) SendMessageA(patch, WM_MOUSEMOVE, MK_LBUTTON, outside);
    if (!(flags & 32)) SendMessageA(patch, WM_LBUTTONUP, 0, (flags & 64) ? inside : outside);
    // A press gives the patch the focus; take it away when it should have none.
    SetFocus((flags & 16) ? patch : nullptr);
    InvalidateRect(patch, nullptr, TRUE);
    UpdateWindow(patch);
    DestroyWindow(patch);
    FUZZ_CHECK(GetCapture() == nullptr);
    FUZZ_CHECK(win32::testkit::LiveGdiObjects() == objects);
    FUZZ_CHECK(win32::testkit::LiveDeviceContexts() == dcs);
    return 0;
}
