// fxhost settings over the system's own windows: input sent to the
// controls as the system would deliver it, message boxes recorded through a
// hook and answered OK, pictures copied from the screen into a DIB section.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "settings_system.h"

namespace fxhost::settings_system {

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Rows of a 32-bit top-down DIB (blue, green, red, unused) as COLORREF.
std::vector<COLORREF> ToColorRefs(const unsigned char* bits, int width, int height) {
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = RGB(bits[i * 4 + 2], bits[i * 4 + 1], bits[i * 4 + 0]);
    return pixels;
}

// The message boxes being recorded, and the hook and timer that record them.
struct Recording {
    HHOOK hook = nullptr;
    UINT_PTR timer = 0;
    HWND open = nullptr;  // a box shown and not yet answered
    std::vector<ShownBox> boxes;
};
Recording recording;

bool IsMessageBox(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0;
}

std::string WindowText(HWND window) {
    char text[4096];
    int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The box's message: the longest text of its static controls.
std::string BoxText(HWND box) {
    std::string found;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") != 0) continue;
        std::string text = WindowText(child);
        if (text.size() > found.size()) found = text;
    }
    return found;
}

// Once the box shows: its picture, then OK.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
    if (recording.open == nullptr || !IsWindow(recording.open)) return;
    HWND box = recording.open;
    recording.open = nullptr;
    // The box is made visible before its dialog procedure fills it in, so
    // its texts are read now that it shows.
    ShownBox& shown = recording.boxes.back();
    shown.caption = WindowText(box);
    shown.text = BoxText(box);
    std::vector<COLORREF> pixels = Picture(box, &shown.width, &shown.height);
    shown.pixels.assign(pixels.begin(), pixels.end());
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && IsMessageBox(reinterpret_cast<HWND>(wParam))) {
        HWND box = reinterpret_cast<HWND>(wParam);
        recording.boxes.push_back(ShownBox{});
        recording.open = box;
    }
    return CallNextHookEx(recording.hook, code, wParam, lParam);
}

// Copies what the screen shows of the window, once every paint sent to it
// and its children has been done. PrintWindow would draw only the controls
// that answer WM_PRINTCLIENT, and the module's colour patches do not.
bool CopyFromScreen(HWND window, HDC into, int width, int height) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    GdiFlush();
    HDC source = GetWindowDC(window);
    if (source == nullptr) return false;
    const BOOL copied = BitBlt(into, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    return copied != FALSE;
}

}  // namespace

const DWORD kHostWindowExStyle = WS_EX_TOOLWINDOW;

int Dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool SetDpi(int dpi) { return dpi == Dpi(); }

std::string DpiChoices() {
    return "this display has " + std::to_string(Dpi()) + " pixels per inch, which the system gives every program";
}

POINT ThumbCenter(HWND slider) {
    RECT thumb{};
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    return POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
}

// Where the thumb's centre stands at 'position': the channel less half a
// thumb at either end, shared evenly over the range.
POINT PointForPosition(HWND slider, int position) {
    RECT channel{}, thumb{};
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const LONG low = static_cast<LONG>(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
    const LONG high = static_cast<LONG>(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
    const LONG half = (thumb.right - thumb.left) / 2;
    const LONG span = channel.right - channel.left - 2 * half;
    LONG x = channel.left + half;
    if (high > low) x += (position - low) * span / (high - low);
    return POINT{x, (thumb.top + thumb.bottom) / 2};
}

void MouseDown(HWND control, int x, int y) { SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
void MouseMove(HWND control, int x, int y) { SendMessageA(control, WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
void MouseUp(HWND control, int x, int y) { SendMessageA(control, WM_LBUTTONUP, 0, At(x, y)); }

void PressKey(UINT key) {
    HWND focus = GetFocus();
    if (focus == nullptr) return;
    SendMessageA(focus, WM_KEYDOWN, key, 1);
    SendMessageA(focus, WM_KEYUP, key, 1 | 0xC0000000);
}

void Click(HWND control) { SendMessageA(control, BM_CLICK, 0, 0); }

// Messages sent to a control are never taken as a double click.
void ForgetLastClick() {}

void StartRecordingBoxes() {
    recording.boxes.clear();
    recording.open = nullptr;
    recording.hook = SetWindowsHookExA(WH_CBT, OnWindowEvent, nullptr, GetCurrentThreadId());
    // The box's own message loop runs the timer, after the box is painted.
    recording.timer = SetTimer(nullptr, 0, 50, AnswerBox);
}

std::vector<ShownBox> StopRecordingBoxes() {
    if (recording.hook != nullptr) UnhookWindowsHookEx(recording.hook);
    if (recording.timer != 0) KillTimer(nullptr, recording.timer);
    recording.hook = nullptr;
    recording.timer = 0;
    return std::move(recording.boxes);
}

bool DrawBox(ShownBox* box) { return !box->pixels.empty(); }

std::vector<COLORREF> Picture(HWND window, int* width, int* height) {
    *width = *height = 0;
    RECT frame{};
    if (!GetWindowRect(window, &frame) || frame.right <= frame.left || frame.bottom <= frame.top) return {};
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::vector<COLORREF> pixels;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        if (CopyFromScreen(window, dc, w, h)) {
            GdiFlush();
            pixels = ToColorRefs(static_cast<const unsigned char*>(bits), w, h);
            *width = w;
            *height = h;
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    if (dc != nullptr) DeleteDC(dc);
    return pixels;
}

}  // namespace fxhost::settings_system
