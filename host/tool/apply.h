// One run of the effect over one image file: the host's run phase.
//
// Every page goes through in order, each with its own size and kind, or
// job.page picks one; an output type that holds one page only refuses an
// input of several unless one is picked. A page goes through in bands of
// rows (band_pipeline.h): decoding, the effect and encoding overlap, on up
// to job.threads threads. Where the output goes is output_file.h's to say: a
// file is replaced only when the run completed, so a stopped or failed run
// leaves no output; the input is never touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "effect_module.h"
#include "exit_codes.h"
#include "image_file.h"
#include "kelfrm40/file_frame.h"
#include "levels.h"
#include "region.h"
#include "progress.h"
#include "run_report.h"
#include "threshold_methods.h"

namespace fxhost {

// What to run and how. Every field has its default, so a job names only the
// fields it sets.
struct ApplyJob {
    std::string input{};                       // "-": standard input
    std::string output{};                      // "-": standard output
    std::optional<images::FileType> format{};  // output type; else by the output's extension, else the input's
    std::string params{};                      // the module's parameter string
    bool autoLevels = false;                   // choose the levels from the image itself (replaces params)
    int stopAtRow = -1;                        // ask the module to stop before this row (tests); -1: never
    bool eightBit = false;                     // write 8-bit samples even when the input's are deeper (--depth 8)
    int threads = 1;                           // threads this one image may use
    int bandRows = 0;                          // rows a band (tests); 0: about a megabyte of pixels
    int compressionLevel = -1;                 // PNG and Deflate level 0 to 9; -1: the format's default
    std::string formatName{};        // the --format name given ("pgm" names a grey PNM file); empty without one
    int quality = -1;                // --quality for lossy outputs, 1 to 100; -1: the format's default
    LevelOptions levelOptions{};     // the level options given, each of which must suit the image
    int page = 0;                    // the one page to run, 1 for the first (--page); 0: every page
    bool toGrey = false;             // --to-grey: an RGB image becomes grey before the module sees it
    std::optional<Region> region{};  // --region: the rectangle the module works on; else the whole image
    std::string mask{};              // --mask: a grey image of the same size blending input and result; "" for none
    ThresholdMethod method = ThresholdMethod::Otsu;  // how --auto chooses the levels
    bool countShares = false;                        // count each page's pixels that became 255, for its report
};

// The levels --auto chose for one page of a file of several.
struct PageLevels {
    int page;            // 1 for the first
    std::string report;  // as ApplyOutcome::autoReport
    std::string params;
};

struct ApplyOutcome {
    int exitCode = kExitOk;
    std::string error;                        // one line, naming the file; empty on success
    std::string params;                       // the parameter string the run used
    std::string autoReport;                   // with autoLevels: the level chosen for each channel
    std::string note;                         // one line the user should see although the run succeeded; usually empty
    std::vector<PageLevels> autoPages;        // with autoLevels and several pages: each page's
    std::vector<PageReport> reports;          // every page written, in order (shares with countShares)
    kelfrm::FrameMemory source, destination;  // what the frames held
};

// Runs the effect of 'module' over job.input into job.output. Never throws;
// every failure comes back as an exit code and a message.
ApplyOutcome ApplyFile(const EffectModule& module, const ApplyJob& job, ProgressBar* progress);

// The row at which the FXHOST_STOP_AT_ROW variable asks runs to stop, or -1.
int StopRowFromEnvironment();

}  // namespace fxhost
