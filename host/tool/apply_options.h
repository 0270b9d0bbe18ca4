// Every option of fxhost apply, in the records the run reads them from.
//
// The command line (host/cli/apply_cli.cpp) declares each option once,
// bound to its field here, and the run uses the field as it is: adding an
// option is a field, its declaration and its use. RunOptions holds what the
// run of one image reads and goes whole into every file's ApplyJob;
// ApplyOptions adds what only the batch reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image_file.h"
#include "levels.h"
#include "threshold_methods.h"

namespace fxhost {

// What the run of one image reads. Every field has its default, so a run
// names only the fields it sets.
struct RunOptions {
    // What the module is given.
    std::optional<std::string> params{};             // --params: the module's own string
    LevelOptions levels{};                           // --level, --red, ...: each must suit the image
    bool autoLevels = false;                         // --auto: the levels from the image itself
    ThresholdMethod method = ThresholdMethod::Otsu;  // how --auto chooses the levels
    bool toGrey = false;                             // --to-grey: an RGB image becomes grey before the module sees it
    std::string region{};                            // --region WxH+X+Y: the rectangle the module works on; "": all
    std::string mask{};                              // --mask: a grey image blending input and result; "": none
    int page = 0;                                    // --page: the one page to run, 1 for the first; 0: every page
    // How the output is written.
    std::string format{};       // --format name, in lower case ("pgm" names a grey PNM file); "": by the
                                // output's extension, else the input's type
    int depth = 0;              // --depth: 8 writes 8-bit samples; 0 keeps the input's depth
    int compressionLevel = -1;  // --compression-level: PNG and Deflate, 0 to 9; -1: the format's default
    int quality = -1;           // --quality for lossy outputs, 1 to 100; -1: the format's default
    images::Compression compression = images::Compression::Automatic;  // --compression, TIFF's
    bool compact = false;  // --compact: a two-level RGB TIFF as a palette too
    // What the run tells.
    bool countShares = false;  // count each page's pixels that became 255, for its report (--report json)
};

// The whole command: the files, the module, the threads, and each image's run.
struct ApplyOptions {
    std::vector<std::string> inputs{};  // "-": standard input
    std::string output{};               // -o; "-": standard output
    std::string folder{};               // -d
    std::string plugin{};               // --plugin; empty: the module beside the tool
    int jobs = 1;                       // -j: files at once
    int threads = 0;                    // --threads in all; 0: every processor
    bool quiet = false;                 // -q: no progress bar
    bool jsonReport = false;            // --report json: a JSON line a page; else the text line of --auto
    RunOptions run{};
};

}  // namespace fxhost
