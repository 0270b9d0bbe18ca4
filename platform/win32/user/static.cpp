// The "Static" system class: a text label, or a black, grey or white
// rectangle. It keeps its text and font. A label asks its parent for its
// colours with WM_CTLCOLORSTATIC (the parent sets the DC's text and
// background colours and returns the brush to fill with), then draws its
// text with DrawTextA: SS_LEFT, SS_CENTER or SS_RIGHT, broken into lines at
// word ends (SS_LEFTNOWORDWRAP and SS_SIMPLE keep one line to a line end),
// "&" a mnemonic unless SS_NOPREFIX. A disabled label's text is etched: in
// the highlight colour one pixel down and right, then in grey.
#include "platform/win32/user/system_classes.h"
#include "platform/win32/user/window_manager.h"

#include <string>

namespace win32 {

namespace {

// The whole window text, however long.
std::string WindowText(HWND window) {
    Window* w = FindWindowRecord(window);
    return w ? w->text : std::string();
}

HFONT* FontSlot(HWND label) { return reinterpret_cast<HFONT*>(ExtraBytes(label, 0, sizeof(HFONT))); }

int RectangleColour(DWORD kind) {
    switch (kind) {
    case SS_BLACKRECT: return COLOR_WINDOWFRAME;
    case SS_GRAYRECT: return COLOR_BTNSHADOW;
    case SS_WHITERECT: return COLOR_WINDOW;
    default: return -1;
    }
}

UINT TextFormat(DWORD style) {
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return format | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT: return format | DT_RIGHT | DT_WORDBREAK;
    case SS_LEFTNOWORDWRAP: return format | DT_LEFT;
    case SS_SIMPLE: return format | DT_LEFT | DT_SINGLELINE;
    default: return format | DT_LEFT | DT_WORDBREAK;
    }
}

void PaintText(HWND label, HDC dc, const RECT& client, DWORD style) {
    HWND parent = GetParent(label);
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(
        parent ? parent : label, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    if (!IsWindow(label)) return;
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, brush);
    HFONT* slot = FontSlot(label);
    HGDIOBJ font = slot && *slot ? static_cast<HGDIOBJ>(*slot) : GetStockObject(SYSTEM_FONT);
    HGDIOBJ old = SelectObject(dc, font);
    std::string text = WindowText(label);
    int length = static_cast<int>(text.size());
    SetBkMode(dc, TRANSPARENT);
    UINT format = TextFormat(style);
    RECT area = client;
    if (IsWindowEnabled(label)) {
        DrawTextA(dc, text.c_str(), length, &area, format);
    } else {
        RECT etch{area.left + 1, area.top + 1, area.right + 1, area.bottom + 1};
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.c_str(), length, &etch, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), length, &area, format);
    }
    if (old) SelectObject(dc, old);
}

void PaintStatic(HWND label) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(label, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(label, &client);
    DWORD style = static_cast<DWORD>(GetWindowLongA(label, GWL_STYLE));
    int colour = RectangleColour(style & SS_TYPEMASK);
    if (colour >= 0)
        FillRect(dc, &client, GetSysColorBrush(colour));
    else if ((style & SS_TYPEMASK) == SS_ICON)
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    else
        PaintText(label, dc, client, style);
    EndPaint(label, &ps);
}

LRESULT CALLBACK StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintStatic(label); return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client area
    case WM_SETTEXT:
        DefWindowProcA(label, message, wParam, lParam);
        InvalidateRect(label, nullptr, TRUE);
        return TRUE;
    case WM_ENABLE: InvalidateRect(label, nullptr, FALSE); return 0;
    case WM_SETFONT:
        if (HFONT* slot = FontSlot(label)) *slot = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(label, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return FontSlot(label) ? reinterpret_cast<LRESULT>(*FontSlot(label)) : 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcA(label, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = sizeof(HFONT);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Static";
    RegisterSystemClass(wc);
}

}  // namespace win32
