// Painting one colour patch: its colour, its fill or pressed look, its border.
#include "patch/patch_paint.h"

#include "patch/patch_control.h"
#include "patch/internal/press_state.h"
#include "draw/dither_fill.h"
#include "draw/draw_cache.h"
#include "kelfrm40/frame_library.h"
#include "support/code_page.h"
#include "support/tokens.h"

// Bytes of window text read, terminator included.
static const int kPatchTextSize = 260;

// The colour bytes as a Win32 colour value: byte 2 (red) in the low byte.
static COLORREF ColourOf(const unsigned char* bytes) {
    return ((COLORREF)bytes[0] << 16) | ((COLORREF)bytes[1] << 8) | (COLORREF)bytes[2];
}

// Selects 'pen', or the stock null pen when it was never created, so that a
// missing pen draws nothing. Returns the pen it replaced.
static HGDIOBJ UsePen(HDC dc, HPEN pen) { return SelectObject(dc, pen ? (HGDIOBJ)pen : GetStockObject(NULL_PEN)); }

void FillPatchColor(HDC dc, const RECT* rect, const unsigned char* bytes, int dithered) {
    COLORREF colour = ColourOf(bytes);
    if (!dithered) {
        HBRUSH brush = CreateSolidBrush(colour);
        if (!brush) return;
        FillRect(dc, rect, brush);
        DeleteObject(brush);
        return;
    }
    // The dithered fill takes its right and bottom edges as inclusive.
    RECT inclusive = {rect->left, rect->top, rect->right - 1, rect->bottom - 1};
    DitherFill(dc, &inclusive, colour);
}

void FillPressed(HDC dc, const RECT* rect, HBRUSH brush) {
    COLORREF background = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    COLORREF text = SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    FillRect(dc, rect, brush);
    SetTextColor(dc, text);
    SetBkColor(dc, background);
}

void DrawPatchBorder(HDC dc, const RECT* rect, int focusRing, int pressed) {
    const DrawCache* cache = ModuleDrawCache();
    int left = rect->left, top = rect->top, right = rect->right - 1, bottom = rect->bottom - 1;
    HGDIOBJ previous = UsePen(dc, cache->framePen);

    // A frame whose four corner pixels stay unpainted.
    MoveToEx(dc, left + 1, top, 0);
    LineTo(dc, right, top);
    MoveToEx(dc, right, top + 1, 0);
    LineTo(dc, right, bottom);
    MoveToEx(dc, right - 1, bottom, 0);
    LineTo(dc, left, bottom);
    MoveToEx(dc, left, bottom - 1, 0);
    LineTo(dc, left, top);
    ++left, ++top, --right, --bottom;

    if (focusRing) {
        MoveToEx(dc, left, top, 0);
        LineTo(dc, right, top);
        LineTo(dc, right, bottom);
        LineTo(dc, left, bottom);
        LineTo(dc, left, top);
        ++left, ++top, --right, --bottom;
    }

    // The bevel: light on the left and top and dark on the right and bottom
    // when raised; dark on the left and top only when sunken.
    UsePen(dc, pressed ? cache->shadowPen : cache->highlightPen);
    MoveToEx(dc, left, bottom, 0);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    if (pressed) {
        LineTo(dc, right, top + 1);
    } else {
        UsePen(dc, cache->shadowPen);
        LineTo(dc, right, bottom);
        LineTo(dc, left, bottom);
    }

    SelectObject(dc, previous);
}

int ReadPatchColour(HWND window, LONG style, unsigned char* bytes) {
    char text[kPatchTextSize];
    bytes[0] = bytes[1] = bytes[2] = 0;
    if (GetWindowTextA(window, text, kPatchTextSize) <= 0) text[0] = 0;
    uint16_t first = CharValue(text);
    if (first == 0) {
        DWORD stored = (DWORD)GetWindowLongA(window, 0);
        bytes[2] = GetRValue(stored);
        bytes[1] = GetGValue(stored);
        bytes[0] = GetBValue(stored);
        return (style & PTS_FLAT) ? 0 : 1;
    }
    ParseTriple((char*)NextChar(text), bytes);
    if (first == 'H' || first == 'h') {
        _rgb converted = {0, 0, 0};
        HSLtoRGB(bytes[2], bytes[1], bytes[0], &converted);
        bytes[0] = converted.blue;
        bytes[1] = converted.green;
        bytes[2] = converted.red;
    }
    return (first >= 'a' && first <= 'z') ? 0 : 1;
}

void PaintPatch(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    int focused = GetFocus() == window;
    int pressedLook = patchPressed && patchInside && focused;

    unsigned char bytes[3];
    int dithered = ReadPatchColour(window, style, bytes);

    RECT inside = client;
    InflateRect(&inside, -1, -1);
    if (pressedLook)
        FillPressed(dc, &inside, ModuleDrawCache()->highlightBrush);
    else
        FillPatchColor(dc, &inside, bytes, dithered);

    if ((style & WS_DISABLED) || (style & PTS_FLAT))
        FrameRect(dc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
    else
        DrawPatchBorder(dc, &client, focused && (style & WS_TABSTOP), pressedLook);

    EndPaint(window, &paint);
}
