// The preview window on Windows, with the system's own windows: a top-level
// host window, a child of it given to FXBeginParms, the system's message
// loop; the image, histograms and status painted with StretchDIBits and
// text output, refreshed after each message that reached the panel.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apply_task.h"
#include "channel_stats.h"
#include "commands.h"
#include "exit_codes.h"
#include "image_pane.h"
#include "layout.h"
#include "preview_window.h"
#include "settings_command.h"
#include "side_draw.h"

namespace preview {

namespace {

const char kFrameClass[] = "fxhostpreview";
const char kPanelHostClass[] = "fxhostpreviewpanel";
constexpr int kDefaultWidth = 1280, kDefaultHeight = 800;
constexpr UINT_PTR kProgressTimer = 1;

struct Session {
    const PreviewStart* start = nullptr;
    HWND frame = nullptr, panelHost = nullptr;
    ParmsRecord record{};
    bool parmsBegun = false;
    Layout layout;
    std::unique_ptr<ImagePane> pane;
    std::vector<ChannelStats> channels;
    std::vector<Argb> canvas;
    bool original = false, panning = false;
    POINT panFrom{};
    std::string error;
    ApplyTask apply;
    int exitCode = fxhost::kExitStopped;
    bool finished = false;
};

Session* TheSession() {
    static Session* session = nullptr;
    if (session == nullptr) session = new Session;
    return session;
}

std::string TakeParams(Session* s) { return s->start->module->TakeParams(&s->record); }

Canvas CanvasOf(Session* s) { return Canvas{s->canvas.data(), s->layout.width, s->layout.width, s->layout.height}; }

void RenderImage(Session* s) {
    images::Problem problem;
    Argb* at = s->canvas.data() + static_cast<std::size_t>(s->layout.image.y) * s->layout.width + s->layout.image.x;
    if (!s->pane->Render(at, s->layout.width, s->original, &problem)) s->error = problem.text;
}

void RenderSide(Session* s) {
    const Canvas c = CanvasOf(s);
    const Layout& l = s->layout;
    FillBox(c, Box{0, l.histograms.y, l.histograms.width, l.status.y - l.histograms.y}, SideBackground());
    for (std::size_t i = 0; i < s->channels.size(); ++i)
        DrawHistogram(c, l.Histogram(static_cast<int>(i)), s->channels[i]);
    FillBox(c, l.apply, ButtonFace());
    FrameBox(c, l.apply, 0x000000);
    FillBox(c, l.status, SideBackground());
    FillBox(c, Box{0, l.status.y, l.width, 1}, 0x808080);
    if (s->apply.Started())
        DrawProgress(c, Box{l.status.x + 8, l.status.y + 5, 200, l.status.height - 10}, s->apply.Fraction());
}

// Reads the panel's parameters; when they changed, thresholds the view again.
void Refresh(Session* s) {
    const std::string params = TakeParams(s);
    if (params.empty() || (params == s->pane->Params() && !s->channels.empty())) return;
    if (!s->pane->SetParams(params)) s->error = "the module failed on the view";
    s->channels = MeasureChannels(s->pane->GetView().pixels.dataType, s->pane->ViewCounts(), s->pane->Result(), params);
    RenderImage(s);
    RenderSide(s);
    InvalidateRect(s->frame, nullptr, FALSE);
}

void TextAt(HDC dc, int x, int y, const std::string& text, int maxWidth) {
    RECT r{x, y, x + maxWidth, y + 20};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void Paint(Session* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s->frame, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s->layout.width;
    info.bmiHeader.biHeight = -s->layout.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, s->layout.width, s->layout.height, 0, 0, s->layout.width, s->layout.height,
                  s->canvas.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const Layout& l = s->layout;
    for (std::size_t i = 0; i < s->channels.size(); ++i) {
        Box bars = l.Histogram(static_cast<int>(i));
        TextAt(dc, bars.x, bars.y + bars.height + 2, ChannelLine(s->channels[i]), bars.width);
    }
    TextAt(dc, l.apply.x + 8, l.apply.y + 7,
           "Apply (Enter): " + std::filesystem::path(s->start->output).filename().string(), l.apply.width - 16);
    if (s->apply.Started())
        TextAt(dc, l.status.x + 216, l.status.y + 5, "writing " + s->start->output + " (Esc stops)", l.width - 224);
    else
        TextAt(dc, 8, l.status.y + 5,
               (s->error.empty() ? std::string() : s->error + "  |  ") +
                   StatusLine(s->pane->Params(), s->channels, s->pane->Scale(), s->original),
               l.width - 16);
    SelectObject(dc, oldFont);
    EndPaint(s->frame, &ps);
}

void StartApply(Session* s) {
    if (s->apply.Started()) return;
    fxhost::ApplyJob job;
    job.input = s->start->options->input;
    job.output = s->start->output;
    job.params = TakeParams(s);
    job.stopAtRow = fxhost::StopRowFromEnvironment();
    s->apply.Start(*s->start->module, job);
    SetTimer(s->frame, kProgressTimer, 50, nullptr);
    RenderSide(s);
    InvalidateRect(s->frame, nullptr, FALSE);
}

void Finish(Session* s, int code) {
    if (s->finished) return;
    s->finished = true;
    s->exitCode = code;
    PostQuitMessage(code);
}

void OnTimer(Session* s) {
    if (!s->apply.Started()) return;
    if (!s->apply.Finished()) {
        RenderSide(s);
        InvalidateRect(s->frame, nullptr, FALSE);
        return;
    }
    KillTimer(s->frame, kProgressTimer);
    fxhost::ApplyOutcome outcome = s->apply.Wait();
    if (outcome.exitCode != fxhost::kExitOk) {
        fxhost::Complain(outcome.error);
    } else {
        std::printf("%s\n", outcome.params.c_str());
        std::fflush(stdout);
    }
    Finish(s, outcome.exitCode);
}

void OnButton(Session* s, UINT message, int x, int y) {
    if (s->apply.Started()) return;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (s->layout.apply.Contains(x, y)) {
            StartApply(s);
        } else if (s->layout.image.Contains(x, y)) {
            s->panning = true;
            s->panFrom = POINT{x, y};
            SetCapture(s->frame);
        }
        break;
    case WM_MOUSEMOVE:
        if (s->panning && s->pane->Pan(x - s->panFrom.x, y - s->panFrom.y)) {
            RenderImage(s);
            InvalidateRect(s->frame, nullptr, FALSE);
        }
        s->panFrom = POINT{x, y};
        break;
    case WM_LBUTTONUP:
        if (s->panning) ReleaseCapture();
        s->panning = false;
        break;
    }
}

void OnWheel(Session* s, int delta, POINT screen) {
    ScreenToClient(s->frame, &screen);
    const Box& image = s->layout.image;
    if (s->apply.Started() || !image.Contains(screen.x, screen.y)) return;
    if (s->pane->Zoom(delta > 0 ? 1 : -1, screen.x - image.x, screen.y - image.y)) {
        RenderImage(s);
        InvalidateRect(s->frame, nullptr, FALSE);
    }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Session* s = TheSession();
    if (s->frame != window || !s->pane) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
        if (s->apply.Started())
            fxhost::RequestStop();
        else
            Finish(s, fxhost::kExitStopped);
        return 0;
    case WM_TIMER: OnTimer(s); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        OnButton(s, message, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(s, static_cast<short>(HIWORD(wParam)),
                POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keys the host keeps for itself, whichever window has the focus: Enter,
// Esc and Space. True when the message was one of them.
bool HostKey(Session* s, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
    const bool down = msg.message == WM_KEYDOWN;
    switch (msg.wParam) {
    case VK_RETURN:
        if (down && !s->apply.Started()) StartApply(s);
        return true;
    case VK_ESCAPE:
        if (down) {
            if (s->apply.Started())
                fxhost::RequestStop();
            else
                Finish(s, fxhost::kExitStopped);
        }
        return true;
    case VK_SPACE:
        if (s->original != down && !s->apply.Started()) {
            s->original = down;
            RenderImage(s);
            InvalidateRect(s->frame, nullptr, FALSE);
        }
        return true;
    }
    return false;
}

int Run(Session* s) {
    const PreviewOptions& o = *s->start->options;
    const std::string shownIn = "'" + o.input + "'";
    images::Problem problem;
    FRMDATATYPE dataType = FRM_DATATYPE_GREY;
    {
        std::unique_ptr<images::ImageReader> header = images::OpenImage(o.input, &problem);
        if (!header) {
            fxhost::Complain("cannot read " + shownIn + ": " + problem.text);
            return fxhost::ExitFor(problem.fault);
        }
        dataType = header->Desc().dataType;
    }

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
    const std::string title = "fxhost preview - " + o.input;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    s->frame = CreateWindowExA(0, kFrameClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 400, 400, nullptr,
                               nullptr, instance, nullptr);
    if (s->frame == nullptr) {
        fxhost::Complain("cannot open a window: no display");
        return fxhost::kExitUsage;
    }
    s->panelHost = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelHostClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                   0, 400, 400, s->frame, nullptr, instance, nullptr);
    s->record.parentWindow = s->panelHost;
    s->record.dataType = dataType;
    std::snprintf(s->record.fontFace, sizeof s->record.fontFace, "%s", "MS Sans Serif");
    s->record.fontSize = fxhost::kSettingsFontPoints;
    s->parmsBegun = true;
    if (s->panelHost == nullptr || !s->start->module->beginParms(&s->record, s->start->params.c_str())) {
        fxhost::Complain("the module did not open its settings panel");
        return fxhost::kExitModule;
    }
    HWND panel = GetWindow(s->panelHost, GW_CHILD);
    RECT panelRect{0, 0, 300, 300};
    if (panel != nullptr) GetWindowRect(panel, &panelRect);
    const int panelWidth = panelRect.right - panelRect.left, panelHeight = panelRect.bottom - panelRect.top;
    if (panel != nullptr) SetWindowPos(panel, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(s->panelHost, nullptr, 0, 0, panelWidth, panelHeight, SWP_NOZORDER);

    int width = o.width > 0 ? o.width : kDefaultWidth, height = o.height > 0 ? o.height : kDefaultHeight;
    RECT work{};
    if (o.width <= 0 && SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        width = std::min<int>(width, work.right - work.left - 16);
        height = std::min<int>(height, work.bottom - work.top - 48);
    }
    s->layout = MakeLayout(width, height, panelWidth, panelHeight, images::ColourSamples(dataType));
    RECT outer{0, 0, s->layout.width, s->layout.height};
    AdjustWindowRect(&outer, style, FALSE);
    SetWindowPos(s->frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);

    View view;
    if (!ReadView(o.input, s->layout.image.width, s->layout.image.height, kMaxViewPixels, &view, &problem)) {
        fxhost::Complain("cannot read " + shownIn + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    s->canvas.assign(static_cast<std::size_t>(s->layout.width) * s->layout.height, SideBackground());
    s->pane = std::make_unique<ImagePane>(*s->start->module, std::move(view), o.input, o.cacheBytes);
    s->pane->SetArea(s->layout.image.width, s->layout.image.height);
    Refresh(s);
    RenderImage(s);
    RenderSide(s);
    ShowWindow(s->frame, SW_SHOW);
    UpdateWindow(s->frame);

    MSG msg;
    while (!s->finished && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (HostKey(s, msg)) continue;
        if (!IsDialogMessageA(panel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.hwnd == s->panelHost || IsChild(s->panelHost, msg.hwnd)) Refresh(s);
    }
    if (s->apply.Started() && !s->apply.Finished()) s->apply.Wait();
    return s->exitCode;
}

void Close(Session* s) {
    if (s->parmsBegun) s->start->module->endParms(&s->record);
    s->parmsBegun = false;
    if (s->frame != nullptr) DestroyWindow(s->frame);
    s->frame = nullptr;
    s->pane.reset();
}

}  // namespace

int RunPreviewWindow(const PreviewStart& start) {
    Session* s = TheSession();
    s->start = &start;
    int code = Run(s);
    Close(s);
    return code;
}

}  // namespace preview
