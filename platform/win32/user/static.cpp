// The "Static" system class: a text label, or a black, grey or white
// rectangle. It keeps its text and font; painting fills the client area
// with the face colour (or the rectangle's colour) and draws no glyphs.
#include "platform/win32/internal/system_classes.h"
#include "platform/win32/internal/window_manager.h"

namespace win32 {

namespace {

HFONT* FontSlot(HWND label) { return reinterpret_cast<HFONT*>(ExtraBytes(label, 0, sizeof(HFONT))); }

int FillColour(HWND label) {
    switch (static_cast<DWORD>(GetWindowLongA(label, GWL_STYLE)) & SS_TYPEMASK) {
    case SS_BLACKRECT: return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:  return COLOR_BTNSHADOW;
    case SS_WHITERECT: return COLOR_WINDOW;
    default:           return COLOR_BTNFACE;
    }
}

void PaintStatic(HWND label) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(label, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(label, &client);
    FillRect(dc, &client, GetSysColorBrush(FillColour(label)));
    EndPaint(label, &ps);
}

LRESULT CALLBACK StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:      PaintStatic(label); return 0;
    case WM_ERASEBKGND: return 1;   // painting covers the whole client area
    case WM_SETTEXT:
        DefWindowProcA(label, message, wParam, lParam);
        InvalidateRect(label, nullptr, TRUE);
        return TRUE;
    case WM_ENABLE:     InvalidateRect(label, nullptr, FALSE); return 0;
    case WM_SETFONT:
        if (HFONT* slot = FontSlot(label)) *slot = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(label, nullptr, TRUE);
        return 0;
    case WM_GETFONT:    return FontSlot(label) ? reinterpret_cast<LRESULT>(*FontSlot(label)) : 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default:            return DefWindowProcA(label, message, wParam, lParam);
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
