// The trackbar control ("msctls_trackbar32"): a position kept inside a range,
// moved by TBM_ messages, by keys and by the mouse, painted as a channel, a
// thumb and ticks. Geometry is in trackbar_geometry.h.
//
// Keys: Right and Down add the line size (TB_LINEDOWN), Left and Up take it
// away (TB_LINEUP), Page Down and Page Up move by the page size (TB_PAGEDOWN,
// TB_PAGEUP), Home and End go to the ends (TB_TOP, TB_BOTTOM); each press
// notifies the parent, and its release sends TB_ENDTRACK. Mouse: a press on
// the thumb drags it (TB_THUMBTRACK at every move that changes the position,
// TB_THUMBPOSITION and TB_ENDTRACK at the release); a press elsewhere pages
// one page toward the point, never past it (TB_PAGEUP or TB_PAGEDOWN, then
// TB_ENDTRACK at the release). The control holds no timers, so a held press
// does not repeat.
#include <commctrl.h>

#include "platform/win32/comctl/trackbar_geometry.h"
#include "platform/win32/user/system_classes.h"
#include "platform/win32/user/window_manager.h"

namespace win32 {
namespace {

struct TrackbarState {
    LONG minimum;
    LONG maximum;
    LONG position;
    LONG lineSize;
    LONG pageSize;
    BOOL pageSizeSet;  // until set, the page is a fifth of the range
    LONG ticFrequency;
    BOOL dragging;
    BOOL paging;
    int grabOffset;  // pointer minus thumb centre along the axis, while dragging
};

TrackbarState* StateOf(HWND trackbar) {
    return reinterpret_cast<TrackbarState*>(ExtraBytes(trackbar, 0, sizeof(TrackbarState)));
}

DWORD StyleOf(HWND trackbar) { return static_cast<DWORD>(GetWindowLongA(trackbar, GWL_STYLE)); }

trackbar::Geometry GeometryFor(HWND trackbar, const TrackbarState& s) {
    RECT client{};
    GetClientRect(trackbar, &client);
    return trackbar::GeometryOf(client.right, client.bottom, StyleOf(trackbar), s.minimum, s.maximum);
}

LONG PageSize(const TrackbarState& s) { return s.pageSizeSet ? s.pageSize : (s.maximum - s.minimum) / 5; }

LONG Clamp(const TrackbarState& s, LONG position) {
    if (position > s.maximum) position = s.maximum;
    if (position < s.minimum) position = s.minimum;
    return position;
}

void Redraw(HWND trackbar) { InvalidateRect(trackbar, nullptr, TRUE); }

// Clamps, and stores only a change; true when the position moved.
bool MoveTo(HWND trackbar, LONG position, bool redraw) {
    TrackbarState* s = StateOf(trackbar);
    if (!s) return false;
    position = Clamp(*s, position);
    if (position == s->position) return false;
    s->position = position;
    if (redraw) Redraw(trackbar);
    return true;
}

// Tells the parent; the position has been stored before.
void Notify(HWND trackbar, UINT code) {
    TrackbarState* s = StateOf(trackbar);
    if (!s) return;
    WORD position = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(s->position) : 0;
    UINT message = (StyleOf(trackbar) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(GetParent(trackbar), message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(trackbar));
}

void SetRangeEnd(HWND trackbar, LONG TrackbarState::*end, LONG value, bool redraw) {
    TrackbarState* s = StateOf(trackbar);
    if (!s) return;
    s->*end = value;
    s->position = Clamp(*s, s->position);
    if (redraw) Redraw(trackbar);
}

LRESULT Exchange(LONG& field, LONG value) {
    LONG previous = field;
    field = value;
    return previous;
}

// --- User input -------------------------------------------------------------

bool IsScrollKey(UINT key) {
    switch (key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: return true;
    }
    return false;
}

LRESULT OnKeyDown(HWND trackbar, UINT key) {
    TrackbarState* s = StateOf(trackbar);
    if (!s || !IsScrollKey(key)) return 0;
    LONG target = s->position;
    UINT code = TB_LINEUP;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        target -= s->lineSize;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        target += s->lineSize;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        target -= PageSize(*s);
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        target += PageSize(*s);
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        target = s->minimum;
        code = TB_TOP;
        break;
    case VK_END:
        target = s->maximum;
        code = TB_BOTTOM;
        break;
    }
    MoveTo(trackbar, target, true);
    Notify(trackbar, code);
    return 0;
}

LRESULT OnKeyUp(HWND trackbar, UINT key) {
    if (IsScrollKey(key)) Notify(trackbar, TB_ENDTRACK);
    return 0;
}

int AlongOf(const trackbar::Geometry& g, LPARAM point) {
    return g.vertical ? GET_Y_LPARAM(point) : GET_X_LPARAM(point);
}

LRESULT OnButtonDown(HWND trackbar, LPARAM point) {
    SetFocus(trackbar);
    TrackbarState* s = StateOf(trackbar);
    if (!s) return 0;
    trackbar::Geometry g = GeometryFor(trackbar, *s);
    RECT thumb = g.Thumb(s->position);
    POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    SetCapture(trackbar);
    s = StateOf(trackbar);
    if (!s) return 0;
    if (PtInRect(&thumb, at)) {
        s->dragging = TRUE;
        s->grabOffset = AlongOf(g, point) - g.CentreFor(s->position);
        return 0;
    }
    // Page toward the point, stopping at the position under it.
    s->paging = TRUE;
    LONG under = g.PositionAt(AlongOf(g, point));
    bool up = AlongOf(g, point) < g.CentreFor(s->position);
    LONG target = up ? std::max(s->position - PageSize(*s), under) : std::min(s->position + PageSize(*s), under);
    MoveTo(trackbar, target, true);
    Notify(trackbar, up ? TB_PAGEUP : TB_PAGEDOWN);
    return 0;
}

LRESULT OnMouseMove(HWND trackbar, LPARAM point) {
    TrackbarState* s = StateOf(trackbar);
    if (!s || !s->dragging) return 0;
    trackbar::Geometry g = GeometryFor(trackbar, *s);
    if (MoveTo(trackbar, g.PositionAt(AlongOf(g, point) - s->grabOffset), true)) Notify(trackbar, TB_THUMBTRACK);
    return 0;
}

LRESULT OnButtonUp(HWND trackbar) {
    TrackbarState* s = StateOf(trackbar);
    if (!s || (!s->dragging && !s->paging)) return 0;
    bool dragged = s->dragging;
    s->dragging = s->paging = FALSE;
    if (GetCapture() == trackbar) ReleaseCapture();
    if (dragged) Notify(trackbar, TB_THUMBPOSITION);
    Notify(trackbar, TB_ENDTRACK);
    return 0;
}

LRESULT OnCaptureChanged(HWND trackbar) {
    // Capture taken away mid-gesture ends it without the release's notifications.
    if (TrackbarState* s = StateOf(trackbar)) s->dragging = s->paging = FALSE;
    return 0;
}

// --- Painting -----------------------------------------------------------------
//
// The display's light look: the face colour behind everything; the channel a
// white bar in a one-pixel grey frame; ticks in the same grey; the thumb a
// small white shape with a grey outline on its right (bottom, for a vertical
// thumb), its pointed end softened by intermediate greys. Disabled, the thumb
// is face-coloured inside its outline. The focus shows as a dotted rectangle
// around the client area once the keyboard has been used.

constexpr COLORREF kTrackGrey = RGB(174, 174, 174);  // ticks, the channel's frame, the thumb's outline

// The thumb, one row a string from its pointed end, one character a pixel
// along the axis from its first to its last: '.' is left as it is, 'W' is the
// thumb's face, 'O' its outline and the other letters the greys ThumbGrey
// gives. A pointed thumb goes on from its pointed end with the flat end's
// row; a rectangular thumb starts with it.
constexpr const char* kPointedEnd[] = {
    "..AB...",
    ".CCWDE.",
    "FDWWGD.",
};
static_assert(sizeof(kPointedEnd) / sizeof(kPointedEnd[0]) == trackbar::kThumbPoint);
static_assert(2 * trackbar::kThumbHalf + 1 == 7, "each row has a mark for every pixel");
constexpr const char* kFlatEnd = "HWWWWWI";
constexpr const char* kThumbBody = "WWWWWWO";
constexpr const char* kThumbOutline = "OOOOOOO";

COLORREF ThumbGrey(char mark) {
    switch (mark) {
    case 'A': return RGB(235, 235, 235);
    case 'B': return RGB(191, 191, 191);
    case 'C': return RGB(228, 228, 228);
    case 'D': return RGB(181, 181, 181);
    case 'E': return RGB(227, 227, 227);
    case 'F': return RGB(224, 224, 224);
    case 'G': return RGB(235, 235, 235);
    case 'H': return RGB(241, 241, 241);
    case 'I': return RGB(175, 175, 175);
    default: return kTrackGrey;  // 'O'
    }
}

// The marks of one row of the thumb, counted from its pointed (else near) end.
const char* ThumbRow(int row, bool pointed) {
    if (row == trackbar::kThumbLength - 1) return kThumbOutline;
    int flatRow = pointed ? trackbar::kThumbPoint : 0;
    if (row < flatRow) return kPointedEnd[row];
    return row == flatRow ? kFlatEnd : kThumbBody;
}

void PaintTicks(HDC dc, const TrackbarState& s, const trackbar::Geometry& g, DWORD style, HBRUSH ink) {
    auto tick = [&](LONG position, bool end) {
        int at = g.CentreFor(position);
        RECT nearSide = g.Tick(at, true, end);
        RECT farSide = g.Tick(at, false, end);
        if (g.ticksNear) FillRect(dc, &nearSide, ink);
        if (g.ticksFar) FillRect(dc, &farSide, ink);
    };
    tick(s.minimum, true);
    tick(s.maximum, true);
    if ((style & TBS_AUTOTICKS) && s.ticFrequency > 0) {
        for (int64_t p = int64_t(s.minimum) + s.ticFrequency; p < s.maximum; p += s.ticFrequency) {
            tick(static_cast<LONG>(p), false);
        }
    }
}

void PaintChannel(HDC dc, const trackbar::Geometry& g, HBRUSH frame) {
    RECT channel = g.Channel();
    FrameRect(dc, &channel, frame);
    InflateRect(&channel, -1, -1);
    FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
}

// The thumb, row by row across the axis from its pointed end (its near end
// when it has none); rows past the client are clipped away.
void PaintThumb(HDC dc, const trackbar::Geometry& g, LONG position, bool enabled) {
    int centre = g.CentreFor(position);
    COLORREF face = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    bool pointed = g.point != trackbar::Tip::None;
    for (int row = 0; row < trackbar::kThumbLength; ++row) {
        const char* marks = ThumbRow(row, pointed);
        int across = g.point == trackbar::Tip::Far ? g.ThumbFar() - 1 - row : g.ThumbNear() + row;
        for (int i = 0; i < 2 * trackbar::kThumbHalf + 1; ++i) {
            char mark = marks[i];
            if (mark == '.') continue;
            POINT p = g.Point(centre - trackbar::kThumbHalf + i, across);
            SetPixel(dc, p.x, p.y, mark == 'W' ? face : ThumbGrey(mark));
        }
    }
}

LRESULT OnPaint(HWND trackbar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(trackbar, &ps);
    TrackbarState* s = StateOf(trackbar);
    if (dc && s) {
        RECT client{};
        GetClientRect(trackbar, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        trackbar::Geometry g = GeometryFor(trackbar, *s);
        HBRUSH grey = CreateSolidBrush(kTrackGrey);
        PaintChannel(dc, g, grey);
        DWORD style = StyleOf(trackbar);
        if (!(style & TBS_NOTICKS)) PaintTicks(dc, *s, g, style, grey);
        if (grey) DeleteObject(grey);
        PaintThumb(dc, g, s->position, IsWindowEnabled(trackbar) != FALSE);
        if (GetFocus() == trackbar && FocusCuesShown()) DrawFocusRect(dc, &client);
    }
    EndPaint(trackbar, &ps);
    return 0;
}

// --- Messages -------------------------------------------------------------------

LRESULT OnCreate(HWND trackbar) {
    if (TrackbarState* s = StateOf(trackbar)) {
        *s = TrackbarState{};
        s->maximum = 100;
        s->lineSize = 1;
        s->ticFrequency = 1;
    }
    return 0;
}

LRESULT OnControlMessage(HWND trackbar, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackbarState* s = StateOf(trackbar);
    if (!s) return 0;
    switch (message) {
    case TBM_GETPOS: return s->position;
    case TBM_GETRANGEMIN: return s->minimum;
    case TBM_GETRANGEMAX: return s->maximum;
    case TBM_SETPOS: MoveTo(trackbar, static_cast<LONG>(lParam), wParam != 0); return 0;
    case TBM_SETRANGE:
        SetRangeEnd(trackbar, &TrackbarState::minimum, static_cast<LONG>(LOWORD(lParam)), false);
        SetRangeEnd(trackbar, &TrackbarState::maximum, static_cast<LONG>(HIWORD(lParam)), wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        SetRangeEnd(trackbar, &TrackbarState::minimum, static_cast<LONG>(lParam), wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        SetRangeEnd(trackbar, &TrackbarState::maximum, static_cast<LONG>(lParam), wParam != 0);
        return 0;
    case TBM_SETTICFREQ:
        s->ticFrequency = static_cast<LONG>(wParam);
        Redraw(trackbar);
        return 0;
    case TBM_GETNUMTICS: {
        if (StyleOf(trackbar) & TBS_NOTICKS) return 0;
        LRESULT inner = 0;
        if ((StyleOf(trackbar) & TBS_AUTOTICKS) && s->ticFrequency > 0 && s->maximum > s->minimum) {
            inner = (int64_t(s->maximum) - s->minimum - 1) / s->ticFrequency;
        }
        return inner + 2;
    }
    case TBM_SETPAGESIZE: {
        LONG previous = PageSize(*s);
        s->pageSize = static_cast<LONG>(lParam);
        s->pageSizeSet = TRUE;
        return previous;
    }
    case TBM_GETPAGESIZE: return PageSize(*s);
    case TBM_SETLINESIZE: return Exchange(s->lineSize, static_cast<LONG>(lParam));
    case TBM_GETLINESIZE: return s->lineSize;
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = GeometryFor(trackbar, *s).Thumb(s->position);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = GeometryFor(trackbar, *s).Channel();
        return 0;
    }
    return 0;
}

LRESULT CALLBACK TrackbarProc(HWND trackbar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(trackbar);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: return OnKeyDown(trackbar, static_cast<UINT>(wParam));
    case WM_KEYUP: return OnKeyUp(trackbar, static_cast<UINT>(wParam));
    case WM_LBUTTONDOWN: return OnButtonDown(trackbar, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(trackbar, lParam);
    case WM_LBUTTONUP: return OnButtonUp(trackbar);
    case WM_CAPTURECHANGED: return OnCaptureChanged(trackbar);
    case WM_PAINT: return OnPaint(trackbar);
    case WM_ERASEBKGND: return TRUE;  // painting covers the whole client
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE: Redraw(trackbar); return 0;
    }
    if (message >= TBM_GETPOS && message <= TBM_GETCHANNELRECT)
        return OnControlMessage(trackbar, message, wParam, lParam);
    return DefWindowProcA(trackbar, message, wParam, lParam);
}

}  // namespace

void RegisterTrackbarClass() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = TrackbarProc;
    wc.cbWndExtra = sizeof(TrackbarState);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = TRACKBAR_CLASSA;
    RegisterSystemClass(wc);
}

}  // namespace win32

void InitCommonControls(void) {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) { return controls != nullptr; }
