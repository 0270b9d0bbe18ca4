// The preview's session, the same on every window system: the input's
// kind, the module's settings phase in a host window the back end gives,
// the view thresholded with the panel's parameters as they change, the
// side column and status line painted into one canvas, and the final run.
// A back end (sdl_window.cpp, win32_window.cpp) makes the windows, turns
// its system's events into calls here, writes the labels in its own text
// and shows the canvas.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "apply_task.h"
#include "channel_stats.h"
#include "image_pane.h"
#include "layout.h"
#include "preview_window.h"
#include "side_draw.h"

namespace preview {

// A line of text the back end writes on the canvas: its top left, the
// widest it may be (0: to the canvas's edge).
struct Label {
    int x = 0, y = 0;
    std::string text;
    int maxWidth = 0;
};

class PreviewSession {
public:
    explicit PreviewSession(const PreviewStart& start) : start_(start) {}
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;
    ~PreviewSession() { End(); }

    const PreviewOptions& Options() const { return *start_.options; }
    // The window's size as asked for (--size), else 1280 x 800; the back
    // end shrinks the default to its screen.
    int AskedWidth() const;
    int AskedHeight() const;
    bool SizeAsked() const { return start_.options->width > 0; }

    // Reads the input's header for its data type. Returns kExitOk, or
    // apply's exit code after a complaint when it cannot be read.
    int ReadInput();
    // Begins the settings phase with the panel inside 'host'. Returns
    // kExitOk, or kExitModule after a complaint when there is no host or the
    // module opens no panel.
    int BeginPanel(HWND host);
    HWND Panel() const { return panel_; }
    // The panel's size; 300 x 300 when the module made no window.
    int PanelWidth() const { return panelRect_.right - panelRect_.left; }
    int PanelHeight() const { return panelRect_.bottom - panelRect_.top; }
    // Lays out a window of about width x height around the panel, reads
    // the view for the image box and fills the canvas with the side's
    // background. Returns kExitOk, or apply's exit code after a complaint
    // when the image cannot be read.
    // 'going' is told how the read goes and may stop it (ReadView): the
    // view then is not made and the exit code is 4, with nothing said.
    int OpenView(int width, int height, const ReadProgress& going = nullptr);
    // Waits for the final run and ends the settings phase; safe to call
    // twice. A back end calls it before it destroys the host window.
    void End();

    const Layout& GetLayout() const { return layout_; }
    ImagePane& Pane() { return *pane_; }
    const ImagePane& Pane() const { return *pane_; }
    bool HasView() const { return pane_ != nullptr; }
    const std::vector<ChannelStats>& Channels() const { return channels_; }
    std::vector<Argb>& CanvasPixels() { return canvas_; }
    const std::vector<Argb>& CanvasPixels() const { return canvas_; }
    Canvas CanvasView() { return Canvas{canvas_.data(), layout_.width, layout_.width, layout_.height}; }

    // Reads the panel's parameters; when they changed, or nothing was
    // measured yet, thresholds the view again and measures each channel.
    // Returns whether it did.
    bool Refresh();
    // Shows the original (true) or the result. Returns whether that changed.
    bool ShowOriginal(bool original);
    bool ShowingOriginal() const { return original_; }
    // Whether the keyboard's focus is on the view rather than the panel:
    // Space then shows the original. Returns whether that changed.
    bool FocusView(bool view);
    bool ViewFocused() const { return viewFocused_; }
    // Zooms by wheel steps around, or pans by, window points. Each returns
    // whether the image moved; the zoom only over the image box.
    bool Zoom(int steps, int x, int y);
    bool Pan(int dx, int dy) { return pane_->Pan(dx, dy); }

    // Draws the image box into the canvas, the original or the result.
    void PaintImage();
    // Draws the histograms and the Apply button's face; their text is in
    // SideLabels.
    void PaintSide();
    std::vector<Label> SideLabels() const;
    // Draws the status line's background, and the progress bar while the
    // output is written; its text is StatusLabel.
    void PaintStatus();
    Label StatusLabel() const;

    // Starts the final run with the panel's parameters; nothing happens
    // once it has started.
    void StartApply();
    bool Applying() const { return apply_.Started(); }
    bool ApplyFinished() const { return apply_.Finished(); }
    // Once the run has finished: reports it (the complaint, or the
    // parameter string on standard output) and gives its exit code.
    int ReportApply();

private:
    const PreviewStart& start_;
    FRMDATATYPE dataType_ = FRM_DATATYPE_GREY;
    HWND panel_ = nullptr;
    RECT panelRect_{0, 0, 300, 300};
    ParmsRecord record_{};
    bool parmsBegun_ = false;
    Layout layout_;
    std::unique_ptr<ImagePane> pane_;
    std::vector<ChannelStats> channels_;
    std::vector<Argb> canvas_;
    std::string error_;  // the view's last failure, shown before the status line
    bool original_ = false;
    bool viewFocused_ = false;
    ApplyTask apply_;
};

}  // namespace preview
