// The "Button" system class: push buttons and check boxes (plain, automatic
// and three-state). A click is a button down and up inside, or the space
// bar pressed and released, while enabled; it tells the parent through
// WM_COMMAND with BN_CLICKED. Only automatic kinds change their own check.
//
// Painting is the classic look. A push button has a raised edge (highlight
// and 3-D light above and left, dark shadow and shadow below and right) and
// its caption centred; pressed, it shows a shadow frame and the caption one
// pixel down and right; the default button has a black frame around it all.
// A check box has a 13 x 13 sunken white box (scaled to the display) at the
// left (face colour while pressed or disabled) with the check mark when
// checked, and its label beside it. Captions are centred in the client less
// its last column and row, and the box is centred on the label's line with
// an odd pixel left below it, which puts both where this display's controls
// have them. Disabled text is etched: the highlight colour one pixel down and
// right, grey over it. The focus is a dotted rectangle inside a push button
// and around a check box's label, shown once the keyboard has been used.
// The parent is asked with WM_CTLCOLORBTN (push buttons) or
// WM_CTLCOLORSTATIC (check boxes) for the brush behind the control.
#include "platform/win32/gdi/logical_dpi.h"
#include "platform/win32/user/system_classes.h"
#include "platform/win32/user/window_manager.h"

#include <algorithm>
#include <string>

#include <cstring>

namespace win32 {

namespace {

// The whole window text, however long.
std::string WindowText(HWND window) {
    Window* w = FindWindowRecord(window);
    return w ? w->text : std::string();
}

struct ButtonState {
    LONG state;  // BST_* check bits and BST_PUSHED
    HFONT font;
};

constexpr int kCheckBoxSize = 13;

ButtonState* StateOf(HWND button) { return reinterpret_cast<ButtonState*>(ExtraBytes(button, 0, sizeof(ButtonState))); }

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

// The classic check mark, 7 x 7, one row a string.
constexpr const char* kCheckMark[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

// Draws the caption in 'area' with the format, etched when disabled.
void Caption(HWND button, HDC dc, RECT area, UINT format, bool enabled) {
    std::string text = WindowText(button);
    int length = static_cast<int>(text.size());
    SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text.c_str(), length, &area, format);
        return;
    }
    RECT etch{area.left + 1, area.top + 1, area.right + 1, area.bottom + 1};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(dc, text.c_str(), length, &etch, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), length, &area, format);
}

// Where the caption's text lands inside 'area' for the format, for the
// focus rectangle around a check box's label.
RECT CaptionBounds(HWND button, HDC dc, const RECT& area, UINT format) {
    std::string text = WindowText(button);
    int length = static_cast<int>(text.size());
    RECT bounds = area;
    DrawTextA(dc, text.c_str(), length, &bounds, format | DT_CALCRECT);
    int height = bounds.bottom - bounds.top;
    bounds.top = area.top + (area.bottom - area.top - height) / 2;
    bounds.bottom = bounds.top + height;
    return bounds;
}

// Where captions are centred: the client without its last column and row.
RECT CaptionArea(const RECT& client) {
    return RECT{client.left, client.top, std::max(client.left, client.right - 1),
                std::max(client.top, client.bottom - 1)};
}

void PaintPushButton(HWND button, HDC dc, const RECT& client, LONG state, bool enabled, bool focused) {
    RECT r = client;
    if (Kind(button) == BS_DEFPUSHBUTTON) {
        Frame(dc, r, COLOR_WINDOWFRAME);
        InflateRect(&r, -1, -1);
    }
    bool pushed = (state & BST_PUSHED) != 0;
    if (pushed) {
        Frame(dc, r, COLOR_BTNSHADOW);
        InflateRect(&r, -1, -1);
        Fill(dc, r, COLOR_BTNFACE);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
    }
    RECT text = CaptionArea(client);
    if (pushed) OffsetRect(&text, 1, 1);
    Caption(button, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (focused) {
        RECT focus = client;
        InflateRect(&focus, Kind(button) == BS_DEFPUSHBUTTON ? -4 : -3, Kind(button) == BS_DEFPUSHBUTTON ? -4 : -3);
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheckBox(HWND button, HDC dc, const RECT& client, LONG state, bool enabled, bool focused) {
    int size = ScaleToDpi(kCheckBoxSize);
    RECT area = CaptionArea(client);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int lineTop = area.top + (area.bottom - area.top - tm.tmHeight) / 2;
    int spare = tm.tmHeight - size;  // usually -1: the box is a row taller than the line
    int top = std::max(0, lineTop + (spare >= 0 ? spare / 2 : -((1 - spare) / 2)));
    RECT box{0, top, size, top + size};
    RECT inside = box;
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, inside, (state & BST_PUSHED) || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    LONG check = state & 3;
    if (check == BST_CHECKED || check == BST_INDETERMINATE) {
        COLORREF ink = GetSysColor(!enabled || check == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        int markLeft = inside.left + (inside.right - inside.left - 7) / 2;
        int markTop = inside.top + (inside.bottom - inside.top - 7) / 2;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (kCheckMark[y][x] == 'X') SetPixel(dc, markLeft + x, markTop + y, ink);
    }
    RECT label{size + 4, area.top, client.right, area.bottom};
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    Caption(button, dc, label, format, enabled);
    if (focused) {
        RECT bounds = CaptionBounds(button, dc, label, format);
        InflateRect(&bounds, 1, 1);
        IntersectRect(&bounds, &bounds, &client);
        DrawFocusRect(dc, &bounds);
    }
}

void PaintButton(HWND button) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(button, &client);
    bool check = IsCheckKind(Kind(button));
    HWND parent = GetParent(button);
    HBRUSH brush =
        reinterpret_cast<HBRUSH>(SendMessageA(parent ? parent : button, check ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN,
                                              reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button)));
    if (!IsWindow(button)) {
        EndPaint(button, &ps);
        return;
    }
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, brush);
    ButtonState* s = StateOf(button);
    LONG state = s ? s->state : 0;
    HGDIOBJ font = s && s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT);
    HGDIOBJ old = SelectObject(dc, font);
    bool enabled = IsWindowEnabled(button) != FALSE;
    bool focused = GetFocus() == button && FocusCuesShown();
    if (check)
        PaintCheckBox(button, dc, client, state, enabled, focused);
    else
        PaintPushButton(button, dc, client, state, enabled, focused);
    if (old) SelectObject(dc, old);
    EndPaint(button, &ps);
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintButton(button); return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client area
    case BM_GETCHECK: return GetCheck(button);
    case BM_SETCHECK: return SetCheck(button, wParam);
    case BM_GETSTATE: return StateOf(button) ? StateOf(button)->state : 0;
    case BM_SETSTATE: SetPushed(button, wParam != 0); return 0;
    case BM_CLICK:
        if (IsWindowEnabled(button)) Click(button);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(button); return 0;
    case WM_MOUSEMOVE: OnMouseMove(button, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(button); return 0;
    case WM_KEYDOWN: OnKeyDown(button, wParam); return 0;
    case WM_KEYUP: OnKeyUp(button, wParam); return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != button) SetPushed(button, false);
        return 0;
    case WM_KILLFOCUS:
        if (GetCapture() == button) ReleaseCapture();
        SetPushed(button, false);
        Redraw(button);
        return 0;
    case WM_SETFOCUS:
    case WM_ENABLE: Redraw(button); return 0;
    case WM_SETTEXT:
        DefWindowProcA(button, message, wParam, lParam);
        Redraw(button);
        return TRUE;
    case WM_SETFONT:
        if (ButtonState* s = StateOf(button)) s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) Redraw(button);
        return 0;
    case WM_GETFONT: return StateOf(button) ? reinterpret_cast<LRESULT>(StateOf(button)->font) : 0;
    case WM_GETDLGCODE: return DialogCode(button);
    default: return DefWindowProcA(button, message, wParam, lParam);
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
