// The preview window on Windows, with the system's own windows: a top-level
// host window, a child of it given to FXBeginParms, the system's message
// loop; the canvas painted with StretchDIBits and the labels with text
// output, refreshed after each message that reached the panel.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "commands.h"
#include "exit_codes.h"
#include "preview_session.h"
#include "stop_request.h"

namespace preview {

namespace {

const char kFrameClass[] = "fxhostpreview";
const char kPanelHostClass[] = "fxhostpreviewpanel";
constexpr UINT_PTR kProgressTimer = 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The system's windows around the session. The frame's procedure has no
// argument to find it by, so there is one, found through TheWindow.
struct Window {
    PreviewSession* session = nullptr;
    HWND frame = nullptr, panelHost = nullptr;
    WNDPROC panelProc = nullptr;  // the module's, beneath the host's
    bool panning = false;
    POINT panFrom{};
    int exitCode = fxhost::kExitStopped;
    bool finished = false;
};

Window* TheWindow() {
    static Window window;
    return &window;
}

void Redraw(Window* w) { InvalidateRect(w->frame, nullptr, FALSE); }

void RenderImage(Window* w) {
    w->session->PaintImage();
    Redraw(w);
}

void RenderSide(Window* w) {
    w->session->PaintSide();
    w->session->PaintStatus();
    Redraw(w);
}

// Reads the panel's parameters; when they changed, thresholds the view again.
void Refresh(Window* w) {
    if (!w->session->Refresh()) return;
    w->session->PaintImage();
    RenderSide(w);
}

void TextAt(HDC dc, const Label& label) {
    RECT r{label.x, label.y, label.x + label.maxWidth, label.y + 20};
    DrawTextA(dc, label.text.c_str(), static_cast<int>(label.text.size()), &r,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void Paint(Window* w) {
    const Layout& l = w->session->GetLayout();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w->frame, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = l.width;
    info.bmiHeader.biHeight = -l.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, l.width, l.height, 0, 0, l.width, l.height, w->session->CanvasPixels().data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (const Label& label : w->session->SideLabels()) TextAt(dc, label);
    TextAt(dc, w->session->StatusLabel());
    SelectObject(dc, oldFont);
    EndPaint(w->frame, &ps);
}

void StartApply(Window* w) {
    if (w->session->Applying()) return;
    w->session->StartApply();
    SetTimer(w->frame, kProgressTimer, 50, nullptr);
    RenderSide(w);
}

void Finish(Window* w, int code) {
    if (w->finished) return;
    w->finished = true;
    w->exitCode = code;
    PostQuitMessage(code);
}

void OnTimer(Window* w) {
    if (!w->session->Applying()) return;
    if (!w->session->ApplyFinished()) {
        RenderSide(w);
        return;
    }
    KillTimer(w->frame, kProgressTimer);
    Finish(w, w->session->ReportApply());
}

void OnButton(Window* w, UINT message, int x, int y) {
    if (w->session->Applying()) return;
    const Layout& l = w->session->GetLayout();
    switch (message) {
    case WM_LBUTTONDOWN:
        if (l.apply.Contains(x, y)) {
            StartApply(w);
        } else if (l.image.Contains(x, y)) {
            w->panning = true;
            w->panFrom = POINT{x, y};
            SetCapture(w->frame);
        }
        break;
    case WM_MOUSEMOVE:
        if (w->panning && w->session->Pan(x - w->panFrom.x, y - w->panFrom.y)) RenderImage(w);
        w->panFrom = POINT{x, y};
        break;
    case WM_LBUTTONUP:
        if (w->panning) ReleaseCapture();
        w->panning = false;
        break;
    }
}

void OnWheel(Window* w, int delta, POINT screen) {
    ScreenToClient(w->frame, &screen);
    if (w->session->Applying()) return;
    if (w->session->Zoom(delta > 0 ? 1 : -1, screen.x, screen.y)) RenderImage(w);
}

// Stops the run while the output is written, else closes the preview.
void OnCancel(Window* w) {
    if (w->session->Applying())
        fxhost::RequestStop();
    else
        Finish(w, fxhost::kExitStopped);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = TheWindow();
    if (w->frame != window || w->session == nullptr || !w->session->HasView())
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: OnCancel(w); return 0;
    case WM_TIMER: OnTimer(w); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        OnButton(w, message, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(w, static_cast<short>(HIWORD(wParam)),
                POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keys the host keeps for itself, whichever window has the focus: Enter,
// Esc and Space. True when the message was one of them.
bool HostKey(Window* w, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
    const bool down = msg.message == WM_KEYDOWN;
    switch (msg.wParam) {
    case VK_RETURN:
        if (down && !w->session->Applying()) StartApply(w);
        return true;
    case VK_ESCAPE:
        if (down) OnCancel(w);
        return true;
    case VK_SPACE:
        if (!w->session->Applying() && w->session->ShowOriginal(down)) RenderImage(w);
        return true;
    }
    return false;
}

// The module's dialog procedure answers WM_ERASEBKGND and paints nothing,
// leaving its background to what was painted beneath: the host paints the
// display's face colour there first.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = TheWindow();
    if (message == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(panel, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    return CallWindowProcA(w->panelProc, panel, message, wParam, lParam);
}

// Puts the host's painting beneath the panel's.
void UnderlayPanel(Window* w) {
    HWND panel = w->session->Panel();
    if (panel == nullptr) return;
    w->panelProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelProc)));
    InvalidateRect(panel, nullptr, TRUE);
}

// The window classes, the frame and the panel's host inside it.
int OpenWindows(Window* w) {
    // The panel's trackbars are common controls: they must be registered
    // before the panel is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frameClass.lpszClassName = kFrameClass;
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = instance;
    hostClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    hostClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    hostClass.lpszClassName = kPanelHostClass;
    if (!RegisterClassA(&frameClass) || !RegisterClassA(&hostClass)) {
        fxhost::Complain("cannot open a window: the window classes cannot be registered");
        return fxhost::kExitUsage;
    }
    const std::string title = "fxhost preview - " + w->session->Options().input;
    w->frame = CreateWindowExA(0, kFrameClass, title.c_str(), kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT, 400, 400,
                               nullptr, nullptr, instance, nullptr);
    if (w->frame == nullptr) {
        fxhost::Complain("cannot open a window: no display");
        return fxhost::kExitUsage;
    }
    w->panelHost = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelHostClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                   0, 400, 400, w->frame, nullptr, instance, nullptr);
    return fxhost::kExitOk;
}

// The panel at the frame's top left, and the frame sized to the layout of
// the size asked for, or the default one shrunk to the work area.
int FitAndReadView(Window* w) {
    PreviewSession& s = *w->session;
    if (HWND panel = s.Panel()) SetWindowPos(panel, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(w->panelHost, nullptr, 0, 0, s.PanelWidth(), s.PanelHeight(), SWP_NOZORDER);
    int width = s.AskedWidth(), height = s.AskedHeight();
    RECT work{};
    if (!s.SizeAsked() && SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        width = std::min<int>(width, work.right - work.left - 16);
        height = std::min<int>(height, work.bottom - work.top - 48);
    }
    if (int code = s.OpenView(width, height)) return code;
    RECT outer{0, 0, s.GetLayout().width, s.GetLayout().height};
    AdjustWindowRect(&outer, kFrameStyle, FALSE);
    SetWindowPos(w->frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return fxhost::kExitOk;
}

// The system's message loop until the preview finishes; the panel's
// parameters are read again after each message that reached it.
int RunLoop(Window* w) {
    Refresh(w);
    w->session->PaintImage();
    RenderSide(w);
    ShowWindow(w->frame, SW_SHOW);
    UpdateWindow(w->frame);
    MSG msg;
    while (!w->finished && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (HostKey(w, msg)) continue;
        if (!IsDialogMessageA(w->session->Panel(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.hwnd == w->panelHost || IsChild(w->panelHost, msg.hwnd)) Refresh(w);
    }
    return w->exitCode;
}

}  // namespace

int RunPreviewWindow(const PreviewStart& start) {
    PreviewSession session(start);
    Window* w = TheWindow();
    *w = Window{};
    w->session = &session;
    int code = session.ReadInput();
    if (code == fxhost::kExitOk) code = OpenWindows(w);
    if (code == fxhost::kExitOk) code = session.BeginPanel(w->panelHost);
    if (code == fxhost::kExitOk) UnderlayPanel(w);
    if (code == fxhost::kExitOk) code = FitAndReadView(w);
    if (code == fxhost::kExitOk) code = RunLoop(w);
    session.End();
    if (w->frame != nullptr) DestroyWindow(w->frame);
    *w = Window{};
    return code;
}

}  // namespace preview
