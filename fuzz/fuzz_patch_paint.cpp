// Patch painting with any window text, style, size, focus and press state,
// in code page 1252 and 932, after any sequence of the messages the patch
// handles: painting never reads past the text, stays inside the patch's
// pixels, and leaves no drawing object, device context or capture behind.
//
// Input: one byte of flags, one byte of size, one byte giving the length of
// the window text, the text, then message records (message_records.h) over
// the table below. The flags choose the code page (bit 0: 932, else 1252),
// the style (bit 1 PTS_FLAT, bit 2 WS_DISABLED, bit 3 WS_TABSTOP) and the
// focus at the end (bit 4).
#include <windows.h>

#include "patch/patch_control.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/message_records.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/gdi_counts.h"
#include "platform/win32/testkit/input_kit.h"
#include "support/module_instance.h"
#include "support/code_page.h"

namespace {

// The messages the patch handles, a user's clicks and keys, and repaints.
using fuzz::Arg;
using fuzz::How;
const fuzz::MessageKind kMessages[] = {
    {WM_LBUTTONDOWN, Arg::Bool, Arg::Point, How::Send},
    {WM_MOUSEMOVE, Arg::Bool, Arg::Point, How::Send},
    {WM_LBUTTONUP, Arg::Zero, Arg::Point, How::Send},
    {WM_LBUTTONDBLCLK, Arg::Bool, Arg::Point, How::Send},
    {WM_KEYDOWN, Arg::Key, Arg::KeyFlags, How::Send},
    {WM_KEYUP, Arg::Key, Arg::KeyFlags, How::Send},
    {WM_SETFOCUS, Arg::Window, Arg::Zero, How::Send},
    {WM_KILLFOCUS, Arg::Window, Arg::Zero, How::Send},
    {WM_ENABLE, Arg::Bool, Arg::Zero, How::Send},
    {WM_SETTEXT, Arg::Zero, Arg::Text, How::Send},
    {WM_SETFONT, Arg::Font, Arg::Bool, How::Send},
    {WM_GETDLGCODE, Arg::Zero, Arg::Zero, How::Send},
    {WM_PALETTECHANGED, Arg::Window, Arg::Zero, How::Send},
    {WM_CAPTURECHANGED, Arg::Zero, Arg::Window, How::Send},
    {0, Arg::Zero, Arg::Point, How::Click},
    {0, Arg::Key, Arg::Zero, How::PressKey},
    {0, Arg::Zero, Arg::Zero, How::Paint},
};
constexpr size_t kMostRecords = 32;

// What a record's bytes choose among: the patch, no window, a window that
// is not one; the input's text, a longer one, none.
struct Choices {
    HWND patch;
    const char* text;
    HWND Window(uint8_t which) const {
        return which % 3 == 0 ? patch : which % 3 == 1 ? nullptr : reinterpret_cast<HWND>(uintptr_t{0x7FFF0011});
    }
    int Id(uint8_t which) const { return which; }
    const char* Text(uint8_t which) const {
        static const char kLong[] = "a text longer than any patch is wide, to be cut at its edge";
        return which % 3 == 0 ? text : which % 3 == 1 ? kLong : nullptr;
    }
};

void Deliver(const Choices& choices, const fuzz::MessageRecord& record) {
    const WPARAM wParam = fuzz::Param(record.kind->w, record.w, choices);
    const LPARAM lParam = static_cast<LPARAM>(fuzz::Param(record.kind->l, record.l, choices));
    switch (record.kind->how) {
    case How::SendToOwner:
    case How::Send: SendMessageA(choices.patch, record.kind->message, wParam, lParam); break;
    case How::Click: win32::testkit::Click(choices.patch, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case How::PressKey:
        SetFocus(choices.patch);
        win32::testkit::PressKey(static_cast<UINT>(wParam));
        break;
    case How::Paint:
        InvalidateRect(choices.patch, nullptr, TRUE);
        UpdateWindow(choices.patch);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetModuleInstance(StaticModuleInstance());
        return PatchRegisterClass(StaticModuleInstance(), 0) != 0;
    }();
    FUZZ_CHECK(ready);
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    win32::testkit::SetAnsiCodePage(flags & 1 ? 932 : 1252);
    CaptureCodePage();
    DWORD style = WS_POPUP | WS_VISIBLE;
    if (flags & 2) style |= PTS_FLAT;
    if (flags & 4) style |= WS_DISABLED;
    if (flags & 8) style |= WS_TABSTOP;
    const int width = 1 + (data[1] & 31), height = 1 + (data[1] >> 5) * 5;
    const size_t textBytes = std::min<size_t>(data[2], size - 3);
    std::vector<char> text = fuzz::Text(data + 3, textBytes);

    const size_t objects = win32::testkit::LiveGdiObjects();
    const size_t dcs = win32::testkit::LiveDeviceContexts();
    HWND patch = CreateWindowExA(0, "patch", text.data(), style, 0, 0, width, height, nullptr, nullptr,
                                 StaticModuleInstance(), nullptr);
    FUZZ_CHECK(patch != nullptr);
    const Choices choices{patch, text.data()};
    const size_t records = 3 + textBytes;
    for (size_t at = records, n = 0; at + fuzz::kRecordBytes <= size && n < kMostRecords; at += fuzz::kRecordBytes, ++n)
        Deliver(choices, fuzz::ReadRecord(data + at, kMessages, sizeof kMessages / sizeof kMessages[0]));
    // Whatever the messages left, the patch is painted with the focus the
    // flags ask for, and destroyed with the button released.
    SetFocus((flags & 16) ? patch : nullptr);
    InvalidateRect(patch, nullptr, TRUE);
    UpdateWindow(patch);
    ReleaseCapture();
    DestroyWindow(patch);
    FUZZ_CHECK(GetCapture() == nullptr);
    FUZZ_CHECK(win32::testkit::LiveGdiObjects() == objects);
    FUZZ_CHECK(win32::testkit::LiveDeviceContexts() == dcs);
    return 0;
}
