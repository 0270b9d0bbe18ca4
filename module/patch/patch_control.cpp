// The patch control's class, its window procedure and its press state.
#include "patch/patch_control.h"

#include "patch/internal/press_state.h"
#include "patch/patch_paint.h"

int32_t patchPressed;
int32_t patchInside;

static const char kPatchClass[] = "patch";
// The stored colour: one 32-bit value at the start of the extra bytes.
static const int kColourOffset = 0;
static const int kPatchExtraBytes = 4;

// Invalidates the whole patch without erase and paints it before returning.
static void RepaintNow(HWND patch) {
    InvalidateRect(patch, 0, FALSE);
    UpdateWindow(patch);
}

static void Notify(HWND patch, WORD code) {
    SendMessageA(GetParent(patch), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(patch), code), (LPARAM)patch);
}

static LONG StyleOf(HWND patch) { return GetWindowLongA(patch, GWL_STYLE); }

// A button down or space down: begins a press unless one is held already,
// by this patch or any other.
static void Press(HWND patch) {
    if (patchPressed) return;
    SetCapture(patch);
    patchPressed = 1;
    if (GetFocus() != patch) SetFocus(patch);
    patchInside = 1;
    RepaintNow(patch);
}

// A button up or space up: ends the press; a click when the pointer was inside.
static void Release(HWND patch) {
    if (!patchPressed) return;
    ReleaseCapture();
    patchPressed = 0;
    RepaintNow(patch);
    if (patchInside) Notify(patch, PATCH_CLICKED);
}

// A pointer move while pressed: repaints only when the pointer crosses the edge.
static void Track(HWND patch, LPARAM lParam) {
    POINT point = {(LONG)(short)LOWORD(lParam), (LONG)(short)HIWORD(lParam)};
    RECT client;
    GetClientRect(patch, &client);
    int32_t inside = PtInRect(&client, point) ? 1 : 0;
    if (inside == patchInside) return;
    patchInside = inside;
    RepaintNow(patch);
}

// Destroying a patch ends any press without a repaint or a notification.
static void Abandon(void) {
    if (!patchPressed) return;
    ReleaseCapture();
    patchPressed = 0;
}

static void OnFocusChange(HWND patch) {
    if (StyleOf(patch) & WS_TABSTOP) RepaintNow(patch);
}

static void OnKeyDown(HWND patch, WPARAM key) {
    if (key != VK_SPACE) return;
    if (StyleOf(patch) & (WS_DISABLED | PTS_FLAT)) return;
    Press(patch);
}

static void OnKeyUp(HWND patch, WPARAM key) {
    if (key == VK_SPACE) Release(patch);
}

// The patch keeps no font, since it draws no text; a redraw request only invalidates.
static void OnSetFont(HWND patch, LPARAM redraw) {
    if (redraw) InvalidateRect(patch, 0, TRUE);
}

LRESULT CALLBACK PatchWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: Abandon(); return 0;
    case WM_SETFOCUS: OnFocusChange(window); return 0;
    case WM_KILLFOCUS: OnFocusChange(window); return 0;
    case WM_ENABLE:
        DefWindowProcA(window, message, wParam, 0);
        RepaintNow(window);
        return 0;
    case WM_SETTEXT:
        DefWindowProcA(window, message, 0, lParam);
        RepaintNow(window);
        return 0;
    case WM_PAINT: PaintPatch(window); return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client area
    case WM_SETFONT: OnSetFont(window, lParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: OnKeyDown(window, wParam); return 0;
    case WM_KEYUP: OnKeyUp(window, wParam); return 0;
    case WM_MOUSEMOVE:
        if (patchPressed == 1) Track(window, lParam);
        return 0;
    case WM_LBUTTONDOWN: Press(window); return 0;
    case WM_LBUTTONUP: Release(window); return 0;
    case WM_LBUTTONDBLCLK: Notify(window, PATCH_DOUBLECLICKED); return 0;
    case WM_PALETTECHANGED: InvalidateRect(window, 0, FALSE); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM PatchRegisterClass(HINSTANCE instance, UINT classStyle) {
    WNDCLASSA patchClass;
    patchClass.style = classStyle | CS_DBLCLKS;
    patchClass.lpfnWndProc = PatchWndProc;
    patchClass.cbClsExtra = 0;
    patchClass.cbWndExtra = kPatchExtraBytes;
    patchClass.hInstance = instance;
    patchClass.hIcon = 0;
    patchClass.hCursor = 0;
    patchClass.hbrBackground = 0;
    patchClass.lpszMenuName = 0;
    patchClass.lpszClassName = kPatchClass;
    return RegisterClassA(&patchClass);
}

void PatchUnregisterClass(HINSTANCE instance) { UnregisterClassA(kPatchClass, instance); }

void PatchSetColor(HWND patch, BYTE red, BYTE green, BYTE blue) {
    if (!patch) return;
    SetWindowLongA(patch, kColourOffset, (LONG)RGB(red, green, blue));
    SetWindowTextA(patch, "");
}
