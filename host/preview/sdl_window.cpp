// The preview window with SDL and the window layer.
#include "sdl_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "exit_codes.h"
#include "settings_command.h"
#include "side_draw.h"
#include "win32/live.h"

namespace preview {

namespace {

const char kHostClass[] = "fxhostpreview";
constexpr int kDefaultWidth = 1280, kDefaultHeight = 800;
constexpr int kFontPixels = 13;

// The file of the system's sans-serif face, or empty. A configuration of
// its own, so that nothing of fontconfig's stays behind.
std::string SansFontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// Whether the environment names a display, or names SDL's video driver (the
// tests choose the offscreen one).
bool DisplayNamed() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// SDL falls back to drivers that show nothing; those count only when asked for.
bool ChosenDriverShows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !invisible || (asked != nullptr && std::strstr(asked, driver) != nullptr);
}

// The virtual key of an SDL key the panel is given; 0 for the others.
UINT VirtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    default: return 0;
    }
}

SDL_SystemCursor SdlSystemCursor(unsigned id) {
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// An SDL cursor from a module cursor's masks. Windows' AND 0 paints (XOR 0
// black, 1 white), AND 1 shows the screen (XOR 1 inverted); SDL's mask 1
// paints (data 1 black, 0 white) and mask 0 shows the screen (data 1 inverted).
SDL_Cursor* CursorFromMasks(const win32::live::CursorImage& image) {
    const int width = (image.width + 7) / 8 * 8;
    std::vector<Uint8> data(static_cast<std::size_t>(width / 8) * image.height, 0);
    std::vector<Uint8> mask(data.size(), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
            const bool paints = image.andMask[at] == 0, xorBit = image.xorMask[at] != 0;
            const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            const std::size_t byte = static_cast<std::size_t>(y) * (width / 8) + x / 8;
            if (paints) mask[byte] |= bit;
            if (paints ? !xorBit : xorBit) data[byte] |= bit;
        }
    return SDL_CreateCursor(data.data(), mask.data(), width, image.height, image.hotSpot.x, image.hotSpot.y);
}

// The panel's next (or previous) visible, enabled tab stop after the focus,
// as a dialog's keyboard navigation goes round; null when it has none.
HWND NextTabStop(HWND panel, bool backwards) {
    std::vector<HWND> stops;
    for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(child) && IsWindowEnabled(child))
            stops.push_back(child);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), GetFocus());
    if (at == stops.end()) return backwards ? stops.back() : stops.front();
    std::size_t index = static_cast<std::size_t>(at - stops.begin());
    return stops[backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size()];
}

}  // namespace

SdlPreview::SdlPreview(const PreviewStart& start) : start_(start) {}

SdlPreview::~SdlPreview() {
    win32::live::SetMessageBoxHandler(nullptr, nullptr);
    if (parmsBegun_) start_.module->endParms(&record_);
    if (host_ != nullptr) DestroyWindow(host_);
    UnregisterClassA(kHostClass, nullptr);
    for (auto& [handle, cursor] : cursors_) SDL_FreeCursor(cursor);
    if (font_) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlPreview::Open() {
    const PreviewOptions& o = *start_.options;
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

    if (!DisplayNamed()) {
        fxhost::Complain("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return fxhost::kExitUsage;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fxhost::Complain(std::string("cannot open a window: no display (") + SDL_GetError() + ")");
        return fxhost::kExitUsage;
    }
    videoStarted_ = true;
    if (!ChosenDriverShows()) {
        fxhost::Complain("cannot open a window: no display (SDL found only its offscreen driver)");
        return fxhost::kExitUsage;
    }
    int width = o.width > 0 ? o.width : kDefaultWidth, height = o.height > 0 ? o.height : kDefaultHeight;
    SDL_Rect usable;
    if (o.width <= 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h - 32);
    }
    const std::string title = "fxhost preview - " + o.input;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window_ == nullptr) {
        fxhost::Complain(std::string("cannot open a window: ") + SDL_GetError());
        return fxhost::kExitUsage;
    }

    // The host window of the layer holds the panel; its place on the
    // layer's screen is its place in the canvas.
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    host_ = CreateWindowExA(0, kHostClass, title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                            nullptr, nullptr);
    if (host_ == nullptr) {
        fxhost::Complain("cannot create the panel's host window");
        return fxhost::kExitModule;
    }
    win32::live::SetMessageBoxHandler(&SdlPreview::MessageBox, this);
    record_.parentWindow = host_;
    record_.dataType = dataType;
    std::snprintf(record_.fontFace, sizeof record_.fontFace, "%s", fxhost::kSettingsFontFace);
    record_.fontSize = fxhost::kSettingsFontPoints;
    parmsBegun_ = true;
    if (!start_.module->beginParms(&record_, start_.params.c_str())) {
        fxhost::Complain("the module did not open its settings panel");
        return fxhost::kExitModule;
    }
    panel_ = GetWindow(host_, GW_CHILD);
    RECT panelRect{0, 0, 300, 300};
    if (panel_ != nullptr) GetWindowRect(panel_, &panelRect);
    const int panelWidth = panelRect.right - panelRect.left, panelHeight = panelRect.bottom - panelRect.top;
    SetWindowPos(host_, nullptr, 0, 0, panelWidth, panelHeight, SWP_NOZORDER);
    layout_ = MakeLayout(width, height, panelWidth, panelHeight, images::ColourSamples(dataType));
    if (layout_.width != width || layout_.height != height) SDL_SetWindowSize(window_, layout_.width, layout_.height);

    View view;
    if (!ReadView(o.input, layout_.image.width, layout_.image.height, kMaxViewPixels, &view, &problem)) {
        fxhost::Complain("cannot read " + shownIn + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    pane_ = std::make_unique<ImagePane>(*start_.module, std::move(view), o.input, o.cacheBytes);
    pane_->SetArea(layout_.image.width, layout_.image.height);

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, layout_.width,
                                     layout_.height);
    if (texture_ == nullptr) {
        fxhost::Complain(std::string("cannot draw in the window: ") + SDL_GetError());
        return fxhost::kExitUsage;
    }
    canvas_.assign(static_cast<std::size_t>(layout_.width) * layout_.height, SideBackground());
    if (TTF_Init() == 0) {
        ttfStarted_ = true;
        const std::string fontFile = SansFontFile();
        if (!fontFile.empty()) font_ = TTF_OpenFont(fontFile.c_str(), kFontPixels);
    }
    SDL_SetCursor(SDL_GetDefaultCursor());
    DrawFrame();
    return fxhost::kExitOk;
}

bool SdlPreview::Step() {
    SDL_Event event;
    while (!finished_ && SDL_PollEvent(&event)) Handle(event);
    if (!finished_ && apply_.Started()) {
        if (apply_.Finished()) {
            fxhost::ApplyOutcome outcome = apply_.Wait();
            if (outcome.exitCode != fxhost::kExitOk) {
                fxhost::Complain(outcome.error);
            } else {
                std::printf("%s\n", outcome.params.c_str());
                std::fflush(stdout);
            }
            Finish(outcome.exitCode);
        } else {
            statusDirty_ = true;
        }
    }
    if (!finished_) DrawFrame();
    return !finished_;
}

int SdlPreview::Run() {
    while (Step()) SDL_WaitEventTimeout(nullptr, apply_.Started() ? 30 : 500);
    return exitCode_;
}

void SdlPreview::Finish(int code) {
    finished_ = true;
    exitCode_ = code;
}

void SdlPreview::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: Finish(fxhost::kExitStopped); break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Finish(fxhost::kExitStopped);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) presentDue_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(event); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL: OnMouse(event); break;
    default: break;
    }
}

void SdlPreview::OnKey(const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode key = event.key.keysym.sym;
    if (apply_.Started()) {
        // While the output is written only Esc counts: it stops the run.
        if (down && key == SDLK_ESCAPE) fxhost::RequestStop();
        return;
    }
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (down) StartApply();
        return;
    case SDLK_ESCAPE:
        if (down) Finish(fxhost::kExitStopped);
        return;
    case SDLK_TAB:
        // The layer has no dialog navigation of its own; the host moves the
        // focus as the system's dialog manager does.
        if (down)
            if (HWND next = NextTabStop(panel_, (event.key.keysym.mod & KMOD_SHIFT) != 0)) SetFocus(next);
        return;
    case SDLK_SPACE:
        if (original_ != down) {
            original_ = down;
            paneDirty_ = statusDirty_ = true;
        }
        return;
    default: break;
    }
    if (UINT vk = VirtualKey(key)) win32::live::DeliverKey(down, vk, down && event.key.repeat ? 2 : 1);
}

void SdlPreview::OnMouse(const SDL_Event& event) {
    if (apply_.Started()) return;
    namespace live = win32::live;
    if (event.type == SDL_MOUSEWHEEL) {
        const int x = event.wheel.mouseX, y = event.wheel.mouseY;
        int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (layout_.image.Contains(x, y) && steps != 0 && pane_->Zoom(steps, x - layout_.image.x, y - layout_.image.y))
            paneDirty_ = statusDirty_ = true;
        return;
    }
    const bool motion = event.type == SDL_MOUSEMOTION;
    const int x = motion ? event.motion.x : event.button.x, y = motion ? event.motion.y : event.button.y;
    if (!motion && event.button.button != SDL_BUTTON_LEFT) return;
    const bool toPanel = GetCapture() != nullptr || layout_.panel.Contains(x, y);
    if (toPanel) {
        live::MouseAction action = motion                              ? live::MouseAction::Move
                                   : event.type == SDL_MOUSEBUTTONDOWN ? live::MouseAction::Down
                                                                       : live::MouseAction::Up;
        live::DeliverMouse(action, POINT{x, y});
        UpdateCursor(true);
        if (event.type == SDL_MOUSEBUTTONUP) panning_ = false;
        return;
    }
    UpdateCursor(false);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (layout_.apply.Contains(x, y)) {
            StartApply();
        } else if (layout_.image.Contains(x, y)) {
            panning_ = true;
            panX_ = x;
            panY_ = y;
        }
    } else if (event.type == SDL_MOUSEBUTTONUP) {
        panning_ = false;
    } else if (panning_) {
        if (pane_->Pan(x - panX_, y - panY_)) paneDirty_ = true;
        panX_ = x;
        panY_ = y;
    }
}

void SdlPreview::UpdateCursor(bool overPanel) {
    HCURSOR wanted = overPanel ? GetCursor() : nullptr;
    if (wanted == shownCursor_ && (overPanel || !shownCursorIsModules_)) return;
    shownCursor_ = wanted;
    shownCursorIsModules_ = false;
    SDL_Cursor* cursor = nullptr;
    win32::live::CursorImage image;
    if (wanted != nullptr && win32::live::CursorImageOf(wanted, &image)) {
        auto known = cursors_.find(wanted);
        if (known != cursors_.end()) {
            cursor = known->second;
        } else {
            cursor = image.systemId ? SDL_CreateSystemCursor(SdlSystemCursor(image.systemId)) : CursorFromMasks(image);
            if (cursor) cursors_[wanted] = cursor;
        }
        shownCursorIsModules_ = image.systemId == 0;
    }
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

void SdlPreview::StartApply() {
    if (apply_.Started()) return;
    fxhost::ApplyJob job;
    job.input = start_.options->input;
    job.output = start_.output;
    job.params = ReadPanelParams();
    job.stopAtRow = fxhost::StopRowFromEnvironment();
    apply_.Start(*start_.module, job);
    statusDirty_ = true;
}

std::string SdlPreview::ReadPanelParams() { return start_.module->TakeParams(&record_); }

int SdlPreview::MessageBox(void* self, HWND, const char* text, const char* caption, UINT) {
    return static_cast<SdlPreview*>(self)->ShowMessageBox(text ? text : "", caption ? caption : "");
}

// The box in the middle of the window: caption bar, the text's lines, OK.
// It holds the window until OK is clicked, or Enter, Space or Esc is
// pressed; closing the window closes the box and then the preview.
int SdlPreview::ShowMessageBox(const std::string& text, const std::string& caption) {
    boxesShown_.emplace_back(caption, text);
    DrawFrame();
    const std::vector<Argb> under = canvas_;
    std::vector<std::string> lines;
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    const int lineHeight = kFontPixels + 5;
    int textWidth = 200;
    if (font_)
        for (const std::string& line : lines) {
            int w = 0, h = 0;
            if (!line.empty() && TTF_SizeUTF8(font_, line.c_str(), &w, &h) == 0) textWidth = std::max(textWidth, w);
        }
    const int width = std::min(textWidth + 32, layout_.width - 16);
    const int height = 24 + 12 + static_cast<int>(lines.size()) * lineHeight + 12 + 28 + 12;
    const Box box{(layout_.width - width) / 2, std::max(8, (layout_.height - height) / 2), width, height};
    const Box ok{box.x + (width - 80) / 2, box.y + height - 12 - 26, 80, 26};
    const Canvas c{canvas_.data(), layout_.width, layout_.width, layout_.height};
    FillBox(c, box, SideBackground());
    FrameBox(c, box, 0x000000);
    FillBox(c, Box{box.x + 1, box.y + 1, box.width - 2, 22}, 0x0A246A);
    DrawText(box.x + 8, box.y + 4, caption, 0xFFFFFF, width - 16);
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawText(box.x + 16, box.y + 36 + static_cast<int>(i) * lineHeight, lines[i], kText, width - 32);
    FillBox(c, ok, ButtonFace());
    FrameBox(c, ok, 0x000000);
    DrawText(ok.x + 30, ok.y + 5, "OK", kText);
    presentDue_ = true;
    Present();

    for (bool open = true; open;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 200)) continue;
        switch (event.type) {
        case SDL_QUIT:
            quitDuringBox_ = true;
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                quitDuringBox_ = true;
                open = false;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                presentDue_ = true;
                Present();
            }
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE) open = false;
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && ok.Contains(event.button.x, event.button.y)) open = false;
            break;
        default: break;
        }
    }
    canvas_ = under;
    presentDue_ = true;
    if (quitDuringBox_) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return IDOK;
}

void SdlPreview::DrawFrame() {
    namespace live = win32::live;
    live::PaintPending();
    if (!live::TakeChangedWindows().empty()) {
        int w = 0, h = 0;
        std::vector<COLORREF> panel = live::ReadWindow(host_, &w, &h);
        const int panelWidth = w;
        w = std::min(w, layout_.width);
        h = std::min(h, layout_.height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                COLORREF p = panel[static_cast<std::size_t>(y) * panelWidth + x];
                canvas_[static_cast<std::size_t>(y) * layout_.width + x] =
                    (Argb{GetRValue(p)} << 16) | (Argb{GetGValue(p)} << 8) | GetBValue(p);
            }
        presentDue_ = true;
    }
    const std::string params = ReadPanelParams();
    if (!params.empty() && (params != pane_->Params() || channels_.empty())) {
        if (!pane_->SetParams(params)) readError_ = "the module failed on the view";
        channels_ = MeasureChannels(pane_->GetView().pixels.dataType, pane_->ViewCounts(), pane_->Result(), params);
        paneDirty_ = sideDirty_ = statusDirty_ = true;
    }
    if (paneDirty_) {
        images::Problem problem;
        Argb* at = canvas_.data() + static_cast<std::size_t>(layout_.image.y) * layout_.width + layout_.image.x;
        if (!pane_->Render(at, layout_.width, original_, &problem)) readError_ = problem.text;
        paneDirty_ = false;
        presentDue_ = statusDirty_ = true;
    }
    if (sideDirty_) DrawSide();
    if (statusDirty_) DrawStatus();
    Present();
}

void SdlPreview::DrawSide() {
    const Canvas c{canvas_.data(), layout_.width, layout_.width, layout_.height};
    const Box below{0, layout_.histograms.y, layout_.histograms.width, layout_.status.y - layout_.histograms.y};
    FillBox(c, below, SideBackground());
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        Box bars = layout_.Histogram(static_cast<int>(i));
        DrawHistogram(c, bars, channels_[i]);
        DrawText(bars.x, bars.y + bars.height + 2, ChannelLine(channels_[i]), kText, bars.width);
    }
    FillBox(c, layout_.apply, ButtonFace());
    FrameBox(c, layout_.apply, 0x000000);
    DrawText(layout_.apply.x + 8, layout_.apply.y + 7,
             "Apply (Enter): " + std::filesystem::path(start_.output).filename().string(), kText,
             layout_.apply.width - 16);
    sideDirty_ = false;
    presentDue_ = true;
}

void SdlPreview::DrawStatus() {
    const Canvas c{canvas_.data(), layout_.width, layout_.width, layout_.height};
    FillBox(c, layout_.status, SideBackground());
    FillBox(c, Box{0, layout_.status.y, layout_.width, 1}, 0x808080);
    std::string line;
    if (apply_.Started()) {
        const Box bar{layout_.status.x + 8, layout_.status.y + 5, 200, layout_.status.height - 10};
        DrawProgress(c, bar, apply_.Fraction());
        line = "writing " + start_.output + " (Esc stops)";
        DrawText(bar.x + bar.width + 8, layout_.status.y + 5, line, kText);
    } else {
        line = StatusLine(pane_->Params(), channels_, pane_->Scale(), original_);
        if (!readError_.empty()) line = readError_ + "  |  " + line;
        DrawText(8, layout_.status.y + 5, line, kText, layout_.width - 16);
    }
    statusDirty_ = false;
    presentDue_ = true;
}

void SdlPreview::DrawText(int x, int y, const std::string& text, Argb colour, int maxWidth) {
    if (font_ == nullptr || text.empty()) return;
    SDL_Color fg{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), fg);
    if (rendered == nullptr) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr) return;
    const int width = maxWidth > 0 ? std::min(argb->w, maxWidth) : argb->w;
    for (int row = 0; row < argb->h; ++row) {
        if (y + row < 0 || y + row >= layout_.height) continue;
        const Uint32* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        Argb* to = canvas_.data() + static_cast<std::size_t>(y + row) * layout_.width;
        for (int col = 0; col < width && x + col < layout_.width; ++col) {
            if (x + col < 0) continue;
            const Uint32 p = from[col];
            const unsigned a = p >> 24;
            if (a == 0) continue;
            const Argb under = to[x + col];
            auto mix = [a](unsigned fgc, unsigned bg) { return (fgc * a + bg * (255 - a) + 127) / 255; };
            to[x + col] = (mix((p >> 16) & 255, (under >> 16) & 255) << 16) |
                          (mix((p >> 8) & 255, (under >> 8) & 255) << 8) | mix(p & 255, under & 255);
        }
    }
    SDL_FreeSurface(argb);
}

void SdlPreview::Present() {
    if (!presentDue_) return;
    SDL_UpdateTexture(texture_, nullptr, canvas_.data(), layout_.width * static_cast<int>(sizeof(Argb)));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    presentDue_ = false;
}

int RunPreviewWindow(const PreviewStart& start) {
    SdlPreview window(start);
    int opened = window.Open();
    if (opened != fxhost::kExitOk) return opened;
    return window.Run();
}

}  // namespace preview
