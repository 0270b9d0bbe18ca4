// The help box as a classic display shows a message box: a raised frame, the
// title in a caption bar, the text wrapped in the box's font and an OK
// button centred below it. Built from the layer's own windows (a frame
// window, a static and a default push button) and captured like the panel.
#include "settings_help_box.h"

#ifndef _WIN32

#include <windows.h>

#include <algorithm>

#include "win32/driver.h"
#include "win32/live.h"

namespace fxhost {

namespace {

namespace driver = win32::driver;

const char kBoxClass[] = "fxhosthelpbox";

// Sizes at 96 dpi, scaled to the display.
const int kMargin = 12;         // around the text, and from the button to the bottom
const int kCaptionHeight = 18;  // the caption bar
const int kFrame = 3;           // the raised frame around the box
const int kButtonWidth = 75;
const int kButtonHeight = 23;
const int kTextWidthLimit = 440;  // longer lines wrap

int Scaled(int pixels) { return MulDiv(pixels, driver::LogicalDpi(), 96); }

struct BoxText {
    const char* caption;
    HFONT captionFont;
};

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(box, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(box, &ps);
    RECT client;
    GetClientRect(box, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT frame = client;
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_ADJUST);
    const BoxText* text = reinterpret_cast<const BoxText*>(GetWindowLongPtrA(box, GWLP_USERDATA));
    RECT bar{frame.left + 1, frame.top + 1, frame.right - 1, frame.top + 1 + Scaled(kCaptionHeight)};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    if (text) {
        HGDIOBJ old = SelectObject(dc, text->captionFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT title{bar.left + Scaled(3), bar.top, bar.right, bar.bottom};
        DrawTextA(dc, text->caption, -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(box, &ps);
    return 0;
}

HFONT MessageFont(int weight) {
    return CreateFontA(-MulDiv(8, driver::LogicalDpi(), 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
}

}  // namespace

bool DrawHelpBox(const std::string& caption, const std::string& text, std::vector<uint32_t>* pixels, int* width,
                 int* height) {
    WNDCLASSA boxClass{};
    boxClass.lpfnWndProc = BoxProc;
    boxClass.lpszClassName = kBoxClass;
    RegisterClassA(&boxClass);
    HFONT font = MessageFont(FW_NORMAL);
    HFONT bold = MessageFont(FW_BOLD);
    BoxText words{caption.c_str(), bold};
    bool drawn = false;
    HWND box = nullptr;
    if (font && bold) {
        // The text's size wrapped at the limit, measured with the box's font.
        HDC measure = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(measure, font);
        RECT textRect{0, 0, Scaled(kTextWidthLimit), 0};
        DrawTextA(measure, text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(measure, old);
        DeleteDC(measure);
        int margin = Scaled(kMargin), frame = Scaled(kFrame), bar = Scaled(kCaptionHeight) + 1;
        int buttonWidth = Scaled(kButtonWidth), buttonHeight = Scaled(kButtonHeight);
        int inner = std::max<int>(textRect.right, buttonWidth);
        int boxWidth = inner + 2 * margin + 2 * frame;
        int textTop = frame + bar + margin;
        int buttonTop = textTop + textRect.bottom + margin;
        int boxHeight = buttonTop + buttonHeight + margin + frame;
        box = CreateWindowExA(0, kBoxClass, caption.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, boxWidth, boxHeight, nullptr,
                              nullptr, nullptr, nullptr);
        if (box) {
            SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&words));
            HWND label = CreateWindowExA(0, "Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                         frame + margin, textTop, textRect.right, textRect.bottom, box, nullptr,
                                         nullptr, nullptr);
            HWND ok = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                      (boxWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight, box, nullptr,
                                      nullptr, nullptr);
            if (label && ok) {
                SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
                SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
                driver::PaintAll(box);
                std::vector<COLORREF> captured = win32::live::ReadWindow(box, width, height);
                pixels->assign(captured.begin(), captured.end());
                drawn = *width > 0 && *height > 0;
            }
            DestroyWindow(box);
        }
    }
    if (font) DeleteObject(font);
    if (bold) DeleteObject(bold);
    UnregisterClassA(kBoxClass, nullptr);
    return drawn;
}

}  // namespace fxhost

#endif
