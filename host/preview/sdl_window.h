// The preview window on systems with our window layer: an SDL window that
// shows the layer's surfaces of the panel beside the image. SDL's mouse and
// keyboard events reach the panel through the layer's own input routing;
// the cursor the panel asks for becomes an SDL cursor; a message box the
// module opens shows in the same window until OK or Enter.
//
// Keys: Enter applies, Esc cancels, Space held shows the original, Tab and
// Shift+Tab move the focus among the panel's controls as a dialog does;
// arrows, Page Up/Down, Home and End go to the focused control. The wheel
// over the image zooms toward 1:1 around the pointer and a drag pans it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview_session.h"
#include "sdl_cursors.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
typedef struct _TTF_Font TTF_Font;

namespace preview {

class SdlPreview {
public:
    explicit SdlPreview(const PreviewStart& start);
    ~SdlPreview();
    SdlPreview(const SdlPreview&) = delete;
    SdlPreview& operator=(const SdlPreview&) = delete;

    // Opens the window and the panel and reads the view. Returns 0, or the
    // exit code after a one-line complaint (1 without a display, apply's
    // codes for an input that cannot be read, 6 when the panel fails).
    int Open();
    // Handles every queued event, then draws what changed. False once the
    // preview has finished; ExitCode() then says how.
    bool Step();
    // Steps until finished, waiting for events; the exit code.
    int Run();
    int ExitCode() const { return exitCode_; }

    // What the window shows, for tests and benchmarks.
    HWND Panel() const { return session_.Panel(); }
    const Layout& GetLayout() const { return session_.GetLayout(); }
    const ImagePane& Pane() const { return session_.Pane(); }
    const std::vector<Argb>& CanvasPixels() const { return session_.CanvasPixels(); }
    const std::vector<ChannelStats>& Channels() const { return session_.Channels(); }
    bool ShowingOriginal() const { return session_.ShowingOriginal(); }
    std::string StatusText() const { return session_.StatusLabel().text; }
    // The layer's cursor now shown, and whether it was made from a module's cursor resource.
    HCURSOR ShownCursor() const { return shownCursor_; }
    bool ShownCursorIsModules() const { return shownCursorIsModules_; }
    // The message boxes shown so far: caption and text.
    const std::vector<std::pair<std::string, std::string>>& BoxesShown() const { return boxesShown_; }

private:
    static int MessageBox(void* self, HWND owner, const char* text, const char* caption, UINT flags);
    int ShowMessageBox(const std::string& text, const std::string& caption);
    void Handle(const SDL_Event& event);
    void OnMouse(const SDL_Event& event);
    void OnKey(const SDL_Event& event);
    int OpenWindow();
    int OpenPanelHost();
    int OpenRenderer();
    // While the image loads: Esc and closing the window stop the load at
    // once, and the title and a bar say how far it is (ReadProgress).
    bool LoadingGoesOn(int rowsRead, int rows);
    void StartApply();
    void Finish(int code);
    void UpdateCursor(bool overPanel);
    void DrawFrame();
    void DrawPanel();
    void DrawSide();
    void DrawStatus();
    void DrawText(int x, int y, const std::string& text, Argb colour, int maxWidth = 0);
    void Present();

    PreviewSession session_;
    int exitCode_ = 0;
    bool finished_ = false;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Renderer* loading_ = nullptr;  // draws the bar while the image loads, then goes
    uint32_t loadingShown_ = 0;        // when the bar was last drawn (SDL ticks)
    SDL_Texture* texture_ = nullptr;
    TTF_Font* font_ = nullptr;
    bool videoStarted_ = false, ttfStarted_ = false;
    int width_ = 0, height_ = 0;  // the window as opened, before the layout fits it

    HWND host_ = nullptr;  // the layer's window that holds the panel
    bool panning_ = false;
    int panX_ = 0, panY_ = 0;
    bool paneDirty_ = true, sideDirty_ = true, statusDirty_ = true, presentDue_ = true;

    HCURSOR shownCursor_ = nullptr;
    bool shownCursorIsModules_ = false;
    SdlCursors cursors_;
    std::vector<std::pair<std::string, std::string>> boxesShown_;
    bool quitDuringBox_ = false;
};

}  // namespace preview
