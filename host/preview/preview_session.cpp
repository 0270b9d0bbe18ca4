// The preview's work that is the same on every window system.
#include "preview_session.h"

#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "exit_codes.h"
#include "image_file.h"
#include "parallel.h"
#include "settings_command.h"
#include "stop_request.h"

namespace preview {

namespace {

// Holds the state between the module's settings panel and the canvas a back end shows. The calls
// have an order: ReadInput finds the data type, BeginPanel opens the panel and measures it, and
// OpenView lays the window out around that size and makes the pane. After that Refresh carries
// changed parameters from the panel to the pane and the channel statistics, and the Paint methods
// draw from those. StartApply and ReportApply frame the final run, and End closes the settings
// phase.
constexpr int kDefaultWidth = 1280, kDefaultHeight = 800;

std::string Shown(const std::string& path) { return "'" + path + "'"; }

}  // namespace

int PreviewSession::AskedWidth() const { return SizeAsked() ? start_.options->width : kDefaultWidth; }
int PreviewSession::AskedHeight() const { return SizeAsked() ? start_.options->height : kDefaultHeight; }

bool PreviewSession::FocusView(bool view) {
    if (viewFocused_ == view) return false;
    viewFocused_ = view;
    return true;
}

int PreviewSession::ReadInput() {
    images::Problem problem;
    // Page 0 stands for every page in the output, but one page has to be shown, so max turns it
    // into page 1.
    std::unique_ptr<images::ImageReader> header = OpenPage(Options().input, std::max(1, Options().page), &problem);
    if (!header) {
        fxhost::Complain("cannot read " + Shown(Options().input) + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    dataType_ = header->Desc().dataType;
    return fxhost::kExitOk;
}

int PreviewSession::BeginPanel(HWND host) {
    if (host != nullptr) {
        record_.parentWindow = host;
        record_.dataType = dataType_;
        std::snprintf(record_.fontFace, sizeof record_.fontFace, "%s", fxhost::kSettingsFontFace);
        record_.fontSize = fxhost::kSettingsFontPoints;
        // Set before beginParms is called, so that End calls endParms even when beginParms reports
        // failure. With no host the flag stays false and End leaves the module alone.
        parmsBegun_ = true;
    }
    if (host == nullptr || !start_.module->beginParms(&record_, start_.params.c_str())) {
        fxhost::Complain("the module did not open its settings panel");
        return fxhost::kExitModule;
    }
    // The panel is taken to be the host's first child window. Without one, panelRect_ keeps its
    // initial 300 x 300.
    panel_ = GetWindow(host, GW_CHILD);
    if (panel_ != nullptr) GetWindowRect(panel_, &panelRect_);
    return fxhost::kExitOk;
}

int PreviewSession::OpenView(int width, int height, const ReadProgress& going) {
    // The layout comes first because the view is read to suit the image box. It can be larger than
    // width x height, so the canvas below takes its size from layout_.
    layout_ = MakeLayout(width, height, PanelWidth(), PanelHeight(), images::ColourSamples(dataType_));
    View view;
    images::Problem problem;
    if (!ReadView(Options().input, layout_.image.width, layout_.image.height, kMaxViewPixels, &view, &problem,
                  std::max(1, Options().page), going)) {
        // A stop asked for during the read also makes ReadView fail; it is told apart here, before
        // the complaint, so that a wanted stop prints nothing.
        if (fxhost::StopRequested()) return fxhost::kExitStopped;
        fxhost::Complain("cannot read " + Shown(Options().input) + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    canvas_.assign(static_cast<std::size_t>(layout_.width) * layout_.height, SideBackground());
    pane_ = std::make_unique<ImagePane>(*start_.module, std::move(view), Options().input, Options().cacheBytes,
                                        std::max(1, Options().page));
    pane_->SetArea(layout_.image.width, layout_.image.height);
    return fxhost::kExitOk;
}

void PreviewSession::End() {
    // The run was given the module, so it must be over before the settings phase ends.
    if (apply_.Started()) apply_.Wait();
    if (parmsBegun_) start_.module->endParms(&record_);
    parmsBegun_ = false;
}

bool PreviewSession::Refresh() {
    const std::string params = start_.module->TakeParams(&record_);
    // Unchanged parameters still pass while channels_ is empty, so the first call measures. An
    // empty string from the module changes nothing.
    if (params.empty() || (params == pane_->Params() && !channels_.empty())) return false;
    if (!pane_->SetParams(params)) error_ = "the module failed on the view";
    // Must follow SetParams, as ValueResult is what the module made of the values with these
    // parameters.
    channels_ =
        MeasureChannels(pane_->GetView().pixels.dataType, pane_->GetView().counts, pane_->ValueResult(), params);
    return true;
}

bool PreviewSession::ShowOriginal(bool original) {
    if (original_ == original) return false;
    original_ = original;
    return true;
}

bool PreviewSession::Zoom(int steps, int x, int y) {
    const Box& image = layout_.image;
    // The pane counts from its own corner: with the image box at x 300, window x 450 becomes pane
    // x 150.
    return image.Contains(x, y) && steps != 0 && pane_->Zoom(steps, x - image.x, y - image.y);
}

void PreviewSession::PaintImage() {
    images::Problem problem;
    // The image box's first pixel; the stride is the whole canvas's width. With a 1280 wide canvas
    // and the box at (300, 0), rows start at 300, 1580, 2860.
    Argb* at = canvas_.data() + static_cast<std::size_t>(layout_.image.y) * layout_.width + layout_.image.x;
    if (!pane_->Render(at, layout_.width, original_, &problem)) error_ = problem.text;
}

void PreviewSession::PaintSide() {
    const Canvas c = CanvasView();
    const Layout& l = layout_;
    // Starts at the histograms' top, so the panel's pixels above survive, and wipes the old bars
    // and text before new text is blended on.
    FillBox(c, Box{0, l.histograms.y, l.histograms.width, l.status.y - l.histograms.y}, SideBackground());
    for (std::size_t i = 0; i < channels_.size(); ++i) DrawHistogram(c, l.Histogram(static_cast<int>(i)), channels_[i]);
    FillBox(c, l.apply, ButtonFace());
    FrameBox(c, l.apply, 0x000000);
}

std::vector<Label> PreviewSession::SideLabels() const {
    std::vector<Label> labels;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const Box bars = layout_.Histogram(static_cast<int>(i));
        labels.push_back({bars.x, bars.y + bars.height + 2, ChannelLine(channels_[i]), bars.width});
    }
    const Box& apply = layout_.apply;
    labels.push_back({apply.x + 8, apply.y + 7,
                      "Apply (Enter): " + std::filesystem::path(start_.output).filename().string(), apply.width - 16});
    return labels;
}

void PreviewSession::PaintStatus() {
    const Canvas c = CanvasView();
    const Box& status = layout_.status;
    FillBox(c, status, SideBackground());
    FillBox(c, Box{0, status.y, layout_.width, 1}, 0x808080);
    if (apply_.Started()) DrawProgress(c, Box{status.x + 8, status.y + 5, 200, status.height - 10}, apply_.Fraction());
}

Label PreviewSession::StatusLabel() const {
    const Box& status = layout_.status;
    // The bar drawn by PaintStatus starts 8 in and is 200 wide, so the text starts 8 after it, at
    // 216.
    if (apply_.Started())
        return {status.x + 216, status.y + 5, "writing " + start_.output + " (Esc stops)", layout_.width - 224};
    std::string line = StatusLine(pane_->Params(), channels_, pane_->Scale(), original_, viewFocused_);
    if (!error_.empty()) line = error_ + "  |  " + line;
    return {8, status.y + 5, line, layout_.width - 16};
}

void PreviewSession::StartApply() {
    if (apply_.Started()) return;
    fxhost::ApplyJob job;
    job.input = Options().input;
    job.output = start_.output;
    // Taken from the panel itself rather than the pane, so a change not yet drawn is still
    // written.
    job.params = start_.module->TakeParams(&record_);
    job.stopAtRow = fxhost::StopRowFromEnvironment();
    job.threads = fxhost::AvailableCores();  // the band pipeline on every core, as apply runs it
    // Passed on without the max used for the view: 0 must stay 0 for every page to be written.
    job.options.page = Options().page;
    apply_.Start(*start_.module, job);
}

int PreviewSession::ReportApply() {
    // Blocks until the run is over, so a caller that must stay responsive checks ApplyFinished
    // first.
    fxhost::ApplyOutcome outcome = apply_.Wait();
    if (outcome.exitCode != fxhost::kExitOk) {
        fxhost::Complain(outcome.error);
    } else {
        std::printf("%s\n", outcome.params.c_str());
        std::fflush(stdout);
    }
    return outcome.exitCode;
}

}  // namespace preview
