// One run of the effect over one image file: the host's run phase.
//
// Every page goes through in order, each with its own size and kind, or
// job.options.page picks one; an output type that holds one page only refuses an
// input of several unless one is picked. A page goes through in bands of
// rows (band_pipeline.h): decoding, the effect and encoding overlap, on up
// to job.threads threads. Where the output goes is output_file.h's to say: a
// file is replaced only when the run completed, so a stopped or failed run
// leaves no output; the input is never touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apply_options.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "image_file.h"
#include "kelfrm40/file_frame.h"
#include "progress.h"
#include "run_report.h"

namespace fxhost {

// One file's run: the file, where it goes, the parameter string and the
// threads it may use, and the options every run reads (apply_options.h).
// Every field has its default, so a job names only the fields it sets.
struct ApplyJob {
    std::string input{};   // "-": standard input
    std::string output{};  // "-": standard output
    std::string params{};  // the module's parameter string; with options.autoLevels each page's own replaces it
    int stopAtRow = -1;    // ask the module to stop before this row (tests); -1: never
    int threads = 1;       // threads this one image may use
    int bandRows = 0;      // rows a band (tests); 0: about a megabyte of pixels
    RunOptions options{};
};

// The levels --auto chose for one page of a file of several.
struct PageLevels {
    int page;            // 1 for the first
    std::string report;  // as ApplyOutcome::autoReport
    std::string params;
};

struct ApplyOutcome {
    int exitCode = kExitOk;
    std::string error;                  // one line, naming the file; empty on success
    std::string params;                 // the parameter string the run used
    std::string autoReport;             // with autoLevels: the level chosen for each channel
    std::string note;                   // one line the user should see although the run succeeded; usually empty
    std::string leftOut;                // one line naming what the input said that the output cannot hold; "": none
    std::vector<PageLevels> autoPages;  // with autoLevels and several pages: each page's
    std::vector<PageReport> reports;    // every page written, in order (shares with countShares)
    kelfrm::FrameMemory source, destination;  // what the frames held
};

// Runs the effect of 'module' over job.input into job.output. Never throws;
// every failure comes back as an exit code and a message.
ApplyOutcome ApplyFile(const EffectModule& module, const ApplyJob& job, ProgressBar* progress);

// The row at which the FXHOST_STOP_AT_ROW variable asks runs to stop, or -1.
int StopRowFromEnvironment();

}  // namespace fxhost
