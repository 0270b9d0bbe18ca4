// The preview window with SDL and the window layer.
#include "sdl_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "exit_codes.h"
#include "resources/resource_ids.h"
#include "side_draw.h"
#include "stop_request.h"
#include "win32/live.h"

namespace preview {

namespace {

// Runs the preview in one SDL window, with the module's panel living in an off-canvas host window
// of the window layer. Open builds things in the order they depend on each other: SDL window,
// host, panel, view, then renderer and font. Run then repeats Step, which hands queued events to
// the panel or the view, checks on the final run and draws a frame. Drawing goes through the
// session's canvas: handlers set dirty flags, DrawFrame repaints the marked parts, and Present
// uploads the canvas when something changed.
const char kHostClass[] = "fxhostpreview";
constexpr int kFontPixels = 13;

// The file of the system's sans-serif face, or empty. A configuration of
// its own, so that nothing of fontconfig's stays behind.
std::string SansFontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions have to come before FcFontMatch, which expects a pattern already filled
    // in by the configuration and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    // The path belongs to the matched pattern, so it is copied into the string before that pattern
    // is destroyed.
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
        // A variable that is set but empty counts as not set.
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Starts SDL's video with standard error closed to the window system's
// libraries, which print their own lines while SDL tries each driver
// ("XDG_RUNTIME_DIR is invalid"): the tool says in one line of its own what
// failed. False with SDL's reason when no driver starts.
bool StartVideoQuietly() {
    // Writes out what the tool itself has buffered while standard error still leads to its real
    // target.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old descriptor was saved, since otherwise it could not be put back.
    if (saved >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Flushed before the restore, so that buffered library output goes to the sink as well.
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (sink >= 0) close(sink);
    return started;
}

// SDL falls back to drivers that show nothing; those count only when asked for.
bool ChosenDriverShows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER may hold a list, hence the search: "x11,offscreen" counts as asking for
    // offscreen.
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

// The panel's next (or previous) visible, enabled tab stop after the focus,
// as a dialog's keyboard navigation goes round; null when it has none.
HWND NextTabStop(HWND panel, bool backwards) {
    std::vector<HWND> stops;
    for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(child) && IsWindowEnabled(child))
            stops.push_back(child);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), GetFocus());
    // The focus may be on a control that is no tab stop, as the first slider is when the preview
    // opens; Tab then goes to the first stop and Shift+Tab to the last.
    if (at == stops.end()) return backwards ? stops.back() : stops.front();
    std::size_t index = static_cast<std::size_t>(at - stops.begin());
    // With 4 stops, backwards from 0 gives (0 + 4 - 1) % 4 = 3 and forwards from 3 gives 0. Adding
    // the size first keeps the unsigned index from going below zero.
    return stops[backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size()];
}

}  // namespace

// The session keeps a reference to start, so start must outlive this object.
SdlPreview::SdlPreview(const PreviewStart& start) : session_(start) {}

// Takes down whatever Open got as far as making, dependents first. The settings phase ends before
// its host window is destroyed, the cursors and the font go before the libraries that made them
// stop, and the texture goes before its renderer and the renderer before the window.
SdlPreview::~SdlPreview() {
    win32::live::SetMessageBoxHandler(nullptr, nullptr);
    session_.End();
    if (host_ != nullptr) DestroyWindow(host_);
    UnregisterClassA(kHostClass, nullptr);
    cursors_.Clear();
    if (font_) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Each step runs only if those before it succeeded, and the first failing code is returned. What
// was made by then is left for the destructor.
int SdlPreview::Open() {
    int code = session_.ReadInput();
    if (code == fxhost::kExitOk) code = OpenWindow();
    if (code == fxhost::kExitOk) code = OpenPanelHost();
    if (code == fxhost::kExitOk) code = session_.BeginPanel(host_);
    if (code != fxhost::kExitOk) return code;
    // The host was made at 400 x 400 before the panel's size was known; now it shrinks or grows to
    // the panel, so the picture DrawPanel reads covers just that.
    SetWindowPos(host_, nullptr, 0, 0, session_.PanelWidth(), session_.PanelHeight(), SWP_NOZORDER);
    // The keys work at once: the focus starts on the first slider, which
    // the panel's template gives no tab stop.
    if (HWND first = GetDlgItem(session_.Panel(), IDC_SLIDER1)) SetFocus(first);
    const int opened =
        session_.OpenView(width_, height_, [this](int rowsRead, int rows) { return LoadingGoesOn(rowsRead, rows); });
    // The loading renderer has to go before OpenRenderer runs, because an SDL window can have one
    // renderer at a time.
    if (loading_ != nullptr) SDL_DestroyRenderer(loading_);
    loading_ = nullptr;
    SDL_SetWindowTitle(window_, ("fxhost preview - " + session_.Options().input).c_str());
    if (opened != fxhost::kExitOk) return opened;
    const Layout& layout = session_.GetLayout();
    // MakeLayout may have grown the window to fit the left column; the SDL window follows, so that
    // canvas and window pixels match.
    if (layout.width != width_ || layout.height != height_) SDL_SetWindowSize(window_, layout.width, layout.height);
    if (int opened = OpenRenderer()) return opened;
    SDL_SetCursor(SDL_GetDefaultCursor());
    // The first frame also does the first Refresh, which thresholds the view and measures the
    // channels.
    DrawFrame();
    return fxhost::kExitOk;
}

// Called by the reader as rows come in, on the thread that must also keep the window alive. It
// looks for a stop, then shows progress in the title and a bar; returning false ends the read.
bool SdlPreview::LoadingGoesOn(int rowsRead, int rows) {
    // Only a close or Esc is taken now; every other event stays queued for
    // the window once the image is in (an Enter pressed while it loads).
    SDL_PumpEvents();
    SDL_Event seen[64];
    bool closed = SDL_PeepEvents(seen, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    for (int i = 0, n = SDL_PeepEvents(seen, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT); i < n; ++i)
        closed = closed || seen[i].window.event == SDL_WINDOWEVENT_CLOSE;
    for (int i = 0, n = SDL_PeepEvents(seen, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN); i < n; ++i)
        closed = closed || seen[i].key.keysym.sym == SDLK_ESCAPE;
    if (closed) {
        // The session checks for this request when the read fails, and then returns the stopped
        // code without a complaint.
        fxhost::RequestStop();
        return false;
    }
    const uint32_t now = SDL_GetTicks();
    // Redraws at most about every 100 ms, so that progress does not slow the read. The unsigned
    // difference stays right when the tick counter wraps; 0 means nothing was shown yet.
    if (loadingShown_ != 0 && now - loadingShown_ < 100) return true;
    loadingShown_ = now;
    // Multiplied in 64 bits, as 100 times a large row count could overflow an int. 1500 of 6000
    // rows gives 25, which fills 160 of the 640 pixel track in a 1280 wide window.
    const int percent = rows > 0 ? static_cast<int>(100LL * rowsRead / rows) : 0;
    const std::string title =
        "fxhost preview - " + session_.Options().input + " (loading " + std::to_string(percent) + "%, Esc stops)";
    SDL_SetWindowTitle(window_, title.c_str());
    if (loading_ == nullptr) loading_ = SDL_CreateRenderer(window_, -1, 0);
    // Without a renderer the title alone tells the progress.
    if (loading_ != nullptr) {
        const SDL_Rect track{width_ / 4, height_ / 2 - 6, width_ / 2, 12};
        const SDL_Rect done{track.x, track.y, track.w * percent / 100, track.h};
        SDL_SetRenderDrawColor(loading_, 0xd4, 0xd0, 0xc8, 0xff);
        SDL_RenderClear(loading_);
        SDL_SetRenderDrawColor(loading_, 0x80, 0x80, 0x80, 0xff);
        SDL_RenderDrawRect(loading_, &track);
        SDL_SetRenderDrawColor(loading_, 0x00, 0x00, 0x80, 0xff);
        SDL_RenderFillRect(loading_, &done);
        SDL_RenderPresent(loading_);
    }
    return true;
}

// SDL's video and the window, of the size asked for or the default one
// shrunk to the screen.
int SdlPreview::OpenWindow() {
    if (!DisplayNamed()) {
        fxhost::Complain("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return fxhost::kExitUsage;
    }
    if (!StartVideoQuietly()) {
        fxhost::Complain(std::string("cannot open a window: no display (") + SDL_GetError() + ")");
        return fxhost::kExitUsage;
    }
    // Set before the driver is judged, so the destructor stops the video even when the next check
    // refuses it.
    videoStarted_ = true;
    if (!ChosenDriverShows()) {
        fxhost::Complain("cannot open a window: no display (SDL found only its offscreen driver)");
        return fxhost::kExitUsage;
    }
    width_ = session_.AskedWidth();
    height_ = session_.AskedHeight();
    SDL_Rect usable;
    // A size the user asked for is left alone. The default is cut to the screen: with a usable
    // area of 1366 x 768, 1280 x 800 becomes 1280 x 736.
    if (!session_.SizeAsked() && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width_ = std::min(width_, usable.w);
        height_ = std::min(height_, usable.h - 32);
    }
    const std::string title = "fxhost preview - " + session_.Options().input;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, 0);
    if (window_ == nullptr) {
        fxhost::Complain(std::string("cannot open a window: ") + SDL_GetError());
        return fxhost::kExitUsage;
    }
    return fxhost::kExitOk;
}

// The host window of the layer holds the panel; its place on the layer's
// screen is its place in the canvas. The module's message boxes show in
// the SDL window.
int SdlPreview::OpenPanelHost() {
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    const std::string title = "fxhost preview - " + session_.Options().input;
    // Placed at (0, 0), which is what lets OnMouse pass window points on unchanged and DrawPanel
    // copy to the canvas's corner.
    host_ = CreateWindowExA(0, kHostClass, title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                            nullptr, nullptr);
    if (host_ == nullptr) {
        fxhost::Complain("cannot create the panel's host window");
        return fxhost::kExitModule;
    }
    // The handler gets this object as its context, so the destructor must unregister it.
    win32::live::SetMessageBoxHandler(&SdlPreview::MessageBox, this);
    return fxhost::kExitOk;
}

// The renderer and texture the canvas goes through, and the font of the
// labels (none when the system has no sans-serif face: no text is drawn).
int SdlPreview::OpenRenderer() {
    const Layout& layout = session_.GetLayout();
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    // RGB888 in SDL is a 32-bit pixel laid out as 0x00RRGGBB, the same as Argb, so Present can
    // upload the canvas without converting it.
    if (renderer_ != nullptr)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, layout.width,
                                     layout.height);
    if (texture_ == nullptr) {
        fxhost::Complain(std::string("cannot draw in the window: ") + SDL_GetError());
        return fxhost::kExitUsage;
    }
    // A failure here is not an error: font_ stays null and DrawText then does nothing.
    if (TTF_Init() == 0) {
        ttfStarted_ = true;
        const std::string fontFile = SansFontFile();
        if (!fontFile.empty()) font_ = TTF_OpenFont(fontFile.c_str(), kFontPixels);
    }
    return fxhost::kExitOk;
}

// One turn of the loop: queued events first, then the state of the final run, then the frame.
// Finish, called from any of these, stops the rest of the turn and makes the result false.
bool SdlPreview::Step() {
    SDL_Event event;
    while (!finished_ && SDL_PollEvent(&event)) Handle(event);
    if (!finished_ && session_.Applying()) {
        if (session_.ApplyFinished())
            Finish(session_.ReportApply());
        else
            statusDirty_ = true;
    }
    if (!finished_) DrawFrame();
    return !finished_;
}

// The null event makes the wait leave the event queued for Step. While the output is written the
// wait is at most 30 ms, so the progress bar moves; otherwise it is 500 ms, after which the panel
// is read again even without input.
int SdlPreview::Run() {
    while (Step()) SDL_WaitEventTimeout(nullptr, session_.Applying() ? 30 : 500);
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
        // The canvas is still valid after an expose, so it is just shown again, with nothing
        // repainted.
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
    if (session_.Applying()) {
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
        // focus as the system's dialog manager does, back to the panel.
        if (down) {
            if (session_.FocusView(false)) statusDirty_ = true;
            // Without a tab stop in the panel the focus stays where it was.
            if (HWND next = NextTabStop(session_.Panel(), (event.key.keysym.mod & KMOD_SHIFT) != 0)) SetFocus(next);
        }
        return;
    case SDLK_SPACE:
        // The view's key while it has the focus; else the focused button's
        // or box's, as on a dialog. Letting go always ends the original.
        if (session_.ViewFocused() || (!down && session_.ShowingOriginal())) {
            // Key repeats while Space is held ask for the state already shown, so ShowOriginal
            // returns false and nothing is redrawn.
            if (session_.ShowOriginal(down)) paneDirty_ = statusDirty_ = true;
            return;
        }
        win32::live::DeliverKey(down, VK_SPACE, down && event.key.repeat ? 2 : 1);
        return;
    default: break;
    }
    // Keys missing from VirtualKey's list give 0 and are dropped here.
    if (UINT vk = VirtualKey(key)) win32::live::DeliverKey(down, vk, down && event.key.repeat ? 2 : 1);
}

void SdlPreview::OnMouse(const SDL_Event& event) {
    if (session_.Applying()) return;
    namespace live = win32::live;
    const Layout& layout = session_.GetLayout();
    if (event.type == SDL_MOUSEWHEEL) {
        const int x = event.wheel.mouseX, y = event.wheel.mouseY;
        if (layout.image.Contains(x, y) && session_.FocusView(true)) statusDirty_ = true;
        // A flipped wheel reports its steps with the opposite sign, so they are turned back before
        // Zoom takes positive as toward 1:1.
        int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (session_.Zoom(steps, x, y)) paneDirty_ = statusDirty_ = true;
        return;
    }
    const bool motion = event.type == SDL_MOUSEMOTION;
    const int x = motion ? event.motion.x : event.button.x, y = motion ? event.motion.y : event.button.y;
    if (!motion && event.button.button != SDL_BUTTON_LEFT) return;
    // While a control holds the capture the mouse belongs to the panel wherever it is, so a slider
    // drag goes on over the image.
    const bool toPanel = GetCapture() != nullptr || layout.panel.Contains(x, y);
    // A press gives the keyboard's focus to the panel or to the view.
    if (event.type == SDL_MOUSEBUTTONDOWN && session_.FocusView(!toPanel && layout.image.Contains(x, y)))
        statusDirty_ = true;
    if (toPanel) {
        live::MouseAction action = motion                              ? live::MouseAction::Move
                                   : event.type == SDL_MOUSEBUTTONDOWN ? live::MouseAction::Down
                                                                       : live::MouseAction::Up;
        live::DeliverMouse(action, POINT{x, y});
        // Read after the delivery, because the panel may choose its cursor while it handles the
        // mouse.
        UpdateCursor(true);
        // A pan begun on the image can be let go over the panel; without this it would resume when
        // the pointer came back.
        if (event.type == SDL_MOUSEBUTTONUP) panning_ = false;
        return;
    }
    UpdateCursor(false);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (layout.apply.Contains(x, y)) {
            StartApply();
        } else if (layout.image.Contains(x, y)) {
            panning_ = true;
            panX_ = x;
            panY_ = y;
        }
    } else if (event.type == SDL_MOUSEBUTTONUP) {
        panning_ = false;
    } else if (panning_) {
        // Moves by the distance since the last event: from x 500 to 512 pans by 12. The start
        // point advances even when the pan has reached its limit, so turning back moves the image
        // at once.
        if (session_.Pan(x - panX_, y - panY_)) paneDirty_ = true;
        panX_ = x;
        panY_ = y;
    }
}

// Runs on mouse motion, so it returns early while the wanted handle is the one shown. Off the
// panel the wanted cursor is null, which stands for SDL's default, as does a cursor that For
// cannot supply.
void SdlPreview::UpdateCursor(bool overPanel) {
    HCURSOR wanted = overPanel ? GetCursor() : nullptr;
    if (wanted == shownCursor_ && (overPanel || !shownCursorIsModules_)) return;
    shownCursor_ = wanted;
    shownCursorIsModules_ = false;
    SDL_Cursor* cursor = wanted != nullptr ? cursors_.For(wanted, &shownCursorIsModules_) : nullptr;
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

void SdlPreview::StartApply() {
    session_.StartApply();
    // Makes the next frame draw the progress bar and its text; Step keeps marking the line while
    // the run goes on.
    statusDirty_ = true;
}

// A plain static function, as the layer calls it with the pointer registered in OpenPanelHost.
// Null text or caption becomes an empty string, which std::string could not take as null.
int SdlPreview::MessageBox(void* self, HWND, const char* text, const char* caption, UINT) {
    return static_cast<SdlPreview*>(self)->ShowMessageBox(text ? text : "", caption ? caption : "");
}

// The box in the middle of the window: caption bar, the text's lines, OK.
// It holds the window until OK is clicked, or Enter, Space or Esc is
// pressed; closing the window closes the box and then the preview.
int SdlPreview::ShowMessageBox(const std::string& text, const std::string& caption) {
    boxesShown_.emplace_back(caption, text);
    // Brings the canvas up to date first, since the copy made below is what returns when the box
    // closes.
    DrawFrame();
    const Layout& layout = session_.GetLayout();
    std::vector<Argb>& canvas = session_.CanvasPixels();
    const std::vector<Argb> under = canvas;
    std::vector<std::string> lines;
    // Splits at line feeds and drops a carriage return before them: "a\r\nb" gives "a" and "b".
    // The <= lets an empty text give one empty line, so the box has a line of height.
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
    const int width = std::min(textWidth + 32, layout.width - 16);
    // Caption, gap, lines, gap, button and bottom gap: two lines of 18 give 24 + 12 + 36 + 12 + 28
    // + 12 = 124.
    const int height = 24 + 12 + static_cast<int>(lines.size()) * lineHeight + 12 + 28 + 12;
    // The max keeps the caption on the screen when the text is taller than the window.
    const Box box{(layout.width - width) / 2, std::max(8, (layout.height - height) / 2), width, height};
    const Box ok{box.x + (width - 80) / 2, box.y + height - 12 - 26, 80, 26};
    const Canvas c = session_.CanvasView();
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
    // Shown directly and not through DrawFrame, which could paint the panel or the view over the
    // box.
    Present();

    // The box is modal because this loop takes the events itself: what it does not handle is
    // dropped and does not reach the panel or the view. The module's call waits meanwhile.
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
    canvas = under;
    presentDue_ = true;
    if (quitDuringBox_) {
        // The quit is queued rather than acted on here, so the module's call can return first and
        // Handle ends the preview afterwards.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return IDOK;
}

// The order matters: the panel is painted first, then its parameters are read, and the image, side
// and status follow from what changed. A frame with nothing marked costs neither painting nor
// upload.
void SdlPreview::DrawFrame() {
    DrawPanel();
    if (session_.Refresh()) paneDirty_ = sideDirty_ = statusDirty_ = true;
    if (paneDirty_) {
        session_.PaintImage();
        paneDirty_ = false;
        // The status line follows the image because PaintImage may have set the error it shows.
        presentDue_ = statusDirty_ = true;
    }
    if (sideDirty_) DrawSide();
    if (statusDirty_) DrawStatus();
    Present();
}

// The layer's picture of the host window, when any window changed, into
// the canvas's top left.
void SdlPreview::DrawPanel() {
    namespace live = win32::live;
    // Pending paints run first, so that the picture read below contains them.
    live::PaintPending();
    if (live::TakeChangedWindows().empty()) return;
    const Layout& layout = session_.GetLayout();
    std::vector<Argb>& canvas = session_.CanvasPixels();
    int w = 0, h = 0;
    std::vector<COLORREF> panel = live::ReadWindow(host_, &w, &h);
    // The picture's rows keep this width even when w is cut to the layout, so it has to be
    // remembered for indexing.
    const int panelWidth = w;
    w = std::min(w, layout.width);
    h = std::min(h, layout.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF p = panel[static_cast<std::size_t>(y) * panelWidth + x];
            // COLORREF keeps red in the low byte and the canvas has it in the third, so the bytes
            // are reordered: 0x0000FF becomes 0xFF0000.
            canvas[static_cast<std::size_t>(y) * layout.width + x] =
                (Argb{GetRValue(p)} << 16) | (Argb{GetGValue(p)} << 8) | GetBValue(p);
        }
    presentDue_ = true;
}

void SdlPreview::DrawSide() {
    session_.PaintSide();
    // The text comes after PaintSide because it is blended over the background and button face
    // drawn there.
    for (const Label& label : session_.SideLabels()) DrawText(label.x, label.y, label.text, kText, label.maxWidth);
    sideDirty_ = false;
    presentDue_ = true;
}

void SdlPreview::DrawStatus() {
    session_.PaintStatus();
    const Label label = session_.StatusLabel();
    DrawText(label.x, label.y, label.text, kText, label.maxWidth);
    statusDirty_ = false;
    presentDue_ = true;
}

// Blends a line of text into the canvas, clipped at the canvas's edges and cut at maxWidth pixels,
// even inside a letter. The area below must have been refilled first, or the new text would mix
// with the old.
void SdlPreview::DrawText(int x, int y, const std::string& text, Argb colour, int maxWidth) {
    if (font_ == nullptr || text.empty()) return;
    const Layout& layout = session_.GetLayout();
    std::vector<Argb>& canvas = session_.CanvasPixels();
    SDL_Color fg{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), fg);
    if (rendered == nullptr) return;
    // Converted to a fixed layout so that the loop can take alpha from the top byte and the
    // colours below it.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr) return;
    const int width = maxWidth > 0 ? std::min(argb->w, maxWidth) : argb->w;
    for (int row = 0; row < argb->h; ++row) {
        if (y + row < 0 || y + row >= layout.height) continue;
        // The pitch is in bytes and may exceed the visible width, so rows are found through a byte
        // pointer.
        const Uint32* from =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        Argb* to = canvas.data() + static_cast<std::size_t>(y + row) * layout.width;
        for (int col = 0; col < width && x + col < layout.width; ++col) {
            if (x + col < 0) continue;
            const Uint32 p = from[col];
            const unsigned a = p >> 24;
            if (a == 0) continue;
            const Argb under = to[x + col];
            // Adding 127 rounds to the nearest value: colour 0 at alpha 100 over 200 gives (31000
            // + 127) / 255 = 122, where plain division would give 121.
            auto mix = [a](unsigned fgc, unsigned bg) { return (fgc * a + bg * (255 - a) + 127) / 255; };
            to[x + col] = (mix((p >> 16) & 255, (under >> 16) & 255) << 16) |
                          (mix((p >> 8) & 255, (under >> 8) & 255) << 8) | mix(p & 255, under & 255);
        }
    }
    SDL_FreeSurface(argb);
}

void SdlPreview::Present() {
    if (!presentDue_) return;
    // The row length is given in bytes: a 1280 wide canvas has 5120 to a row.
    SDL_UpdateTexture(texture_, nullptr, session_.CanvasPixels().data(),
                      session_.GetLayout().width * static_cast<int>(sizeof(Argb)));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    presentDue_ = false;
}

int RunPreviewWindow(const PreviewStart& start) {
    // A local object, so its destructor ends the settings phase and closes SDL on both returns
    // below.
    SdlPreview window(start);
    int opened = window.Open();
    if (opened != fxhost::kExitOk) return opened;
    return window.Run();
}

}  // namespace preview
