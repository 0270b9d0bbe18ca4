// The "Button" system class: push buttons and check boxes (plain, automatic
// and three-state). A click is a button down and up inside, or the space
// bar pressed and released, while enabled; it tells the parent through
// WM_COMMAND with BN_CLICKED. Only automatic kinds change their own check.
//
// Painting is plain: the face colour, a one-pixel frame for push buttons
// (a second, shadowed one while pushed), and for check boxes a 13 x 13 box
// at the left whose inside is filled while checked. Texts are not drawn.
#include "platform/win32/internal/system_classes.h"
#include "platform/win32/internal/window_manager.h"

#include <cstring>

namespace win32 {

namespace {

struct ButtonState {
    LONG state;    // BST_* check bits and BST_PUSHED
    HFONT font;
};

constexpr int kCheckBoxSize = 13;

ButtonState* StateOf(HWND button) {
    return reinterpret_cast<ButtonState*>(ExtraBytes(button, 0, sizeof(ButtonState)));
}

DWORD Kind(HWND button) { return static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckKind(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
           kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void Redraw(HWND button) { InvalidateRect(button, nullptr, FALSE); }

void SetPushed(HWND button, bool pushed) {
    ButtonState* s = StateOf(button);
    if (!s || ((s->state & BST_PUSHED) != 0) == pushed) return;
    s->state = pushed ? (s->state | BST_PUSHED) : (s->state & ~BST_PUSHED);
    Redraw(button);
}

bool Pushed(HWND button) {
    ButtonState* s = StateOf(button);
    return s && (s->state & BST_PUSHED);
}

void Click(HWND button) {
    DWORD kind = Kind(button);
    ButtonState* s = StateOf(button);
    if (s && kind == BS_AUTOCHECKBOX) {
        s->state ^= BST_CHECKED;
        Redraw(button);
    } else if (s && kind == BS_AUTO3STATE) {
        LONG check = s->state & 3;
        s->state = (s->state & ~3) | ((check + 1) % 3);
        Redraw(button);
    } else if (s && kind == BS_AUTORADIOBUTTON) {
        s->state |= BST_CHECKED;
        Redraw(button);
    }
    HWND parent = GetParent(button);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
}

LRESULT SetCheck(HWND button, WPARAM check) {
    DWORD kind = Kind(button);
    ButtonState* s = StateOf(button);
    if (!s || !IsCheckKind(kind)) return 0;
    LONG next = static_cast<LONG>(check & 3);
    if (next == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) next = BST_CHECKED;
    if (next == 3) next = BST_CHECKED;
    if ((s->state & 3) == next) return 0;
    s->state = (s->state & ~3) | next;
    Redraw(button);
    return 0;
}

LRESULT GetCheck(HWND button) {
    ButtonState* s = StateOf(button);
    return (s && IsCheckKind(Kind(button))) ? (s->state & 3) : 0;
}

void OnButtonDown(HWND button) {
    SetCapture(button);
    if (GetFocus() != button) SetFocus(button);
    SetPushed(button, true);
}

void OnMouseMove(HWND button, LPARAM lParam) {
    if (GetCapture() != button) return;
    RECT client;
    GetClientRect(button, &client);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    bool inside = p.x >= client.left && p.y >= client.top && p.x < client.right && p.y < client.bottom;
    SetPushed(button, inside);
}

void OnButtonUp(HWND button) {
    if (GetCapture() != button) return;
    bool inside = Pushed(button);
    ReleaseCapture();
    SetPushed(button, false);
    if (inside && IsWindow(button)) Click(button);
}

void OnKeyDown(HWND button, WPARAM key) {
    if (key != VK_SPACE || Pushed(button)) return;
    SetCapture(button);
    SetPushed(button, true);
}

void OnKeyUp(HWND button, WPARAM key) {
    if (key != VK_SPACE || !Pushed(button)) return;
    SetPushed(button, false);
    if (GetCapture() == button) ReleaseCapture();
    if (IsWindow(button)) Click(button);
}

LRESULT DialogCode(HWND button) {
    DWORD kind = Kind(button);
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
}

void Fill(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }
void Frame(HDC dc, const RECT& r, int colour) { FrameRect(dc, &r, GetSysColorBrush(colour)); }

void PaintButton(HWND button) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(button, &client);
    bool enabled = IsWindowEnabled(button) != FALSE;
    ButtonState* s = StateOf(button);
    LONG state = s ? s->state : 0;
    Fill(dc, client, COLOR_BTNFACE);
    if (IsCheckKind(Kind(button))) {
        int top = (client.bottom - kCheckBoxSize) / 2;
        RECT box{0, top, kCheckBoxSize, top + kCheckBoxSize};
        Fill(dc, box, (state & BST_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW);
        Frame(dc, box, enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
        RECT mark{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
        if ((state & 3) == BST_CHECKED) Fill(dc, mark, enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        if ((state & 3) == BST_INDETERMINATE) Fill(dc, mark, COLOR_BTNSHADOW);
    } else {
        Frame(dc, client, enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
        if (state & BST_PUSHED) {
            RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
            Frame(dc, inner, COLOR_BTNSHADOW);
        }
    }
    EndPaint(button, &ps);
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:          PaintButton(button); return 0;
    case WM_ERASEBKGND:     return 1;   // painting covers the whole client area
    case BM_GETCHECK:       return GetCheck(button);
    case BM_SETCHECK:       return SetCheck(button, wParam);
    case BM_GETSTATE:       return StateOf(button) ? StateOf(button)->state : 0;
    case BM_SETSTATE:       SetPushed(button, wParam != 0); return 0;
    case BM_CLICK:          if (IsWindowEnabled(button)) Click(button); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  OnButtonDown(button); return 0;
    case WM_MOUSEMOVE:      OnMouseMove(button, lParam); return 0;
    case WM_LBUTTONUP:      OnButtonUp(button); return 0;
    case WM_KEYDOWN:        OnKeyDown(button, wParam); return 0;
    case WM_KEYUP:          OnKeyUp(button, wParam); return 0;
    case WM_CAPTURECHANGED: if (reinterpret_cast<HWND>(lParam) != button) SetPushed(button, false); return 0;
    case WM_KILLFOCUS:      if (GetCapture() == button) ReleaseCapture(); SetPushed(button, false); Redraw(button); return 0;
    case WM_SETFOCUS:
    case WM_ENABLE:         Redraw(button); return 0;
    case WM_SETTEXT:        DefWindowProcA(button, message, wParam, lParam); Redraw(button); return TRUE;
    case WM_SETFONT:
        if (ButtonState* s = StateOf(button)) s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) Redraw(button);
        return 0;
    case WM_GETFONT:        return StateOf(button) ? reinterpret_cast<LRESULT>(StateOf(button)->font) : 0;
    case WM_GETDLGCODE:     return DialogCode(button);
    default:                return DefWindowProcA(button, message, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = sizeof(ButtonState);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Button";
    RegisterSystemClass(wc);
}

}  // namespace win32
