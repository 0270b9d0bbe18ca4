// The tool's three commands, after the command line has been read.
// Each returns the tool's exit code (exit_codes.h) and prints its own errors,
// one line each, on standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image_file.h"
#include "levels.h"

namespace fxhost {

struct ApplyOptions {
    std::vector<std::string> inputs;
    std::string output;  // -o
    std::string folder;  // -d
    std::optional<images::FileType> format;
    std::optional<std::string> params;
    LevelOptions levels;
    bool autoLevels = false;
    std::string plugin;  // empty: the module beside the tool
    int jobs = 1;
    int threads = 0;            // 0: every processor
    int compressionLevel = -1;  // -1: each format's default
    bool quiet = false;
    int depth = 0;           // --depth: 8 writes 8-bit samples; 0 keeps the input's depth
    std::string formatName;  // the --format name given, in lower case
    int quality = -1;        // --quality: 1 to 100; -1: the format's default
    int page = 0;            // --page: the one page to run, 1 for the first; 0: every page
    bool toGrey = false;     // --to-grey
    std::string region;      // --region WxH+X+Y; "" for the whole image
    std::string mask;        // --mask FILE; "" for none
};

int RunApply(const ApplyOptions& options);
// The parameter string of --params, --auto or the level options. False
// after a complaint when they contradict each other.
bool ComposeParams(const ApplyOptions& options, std::string* params);
int RunInfo(const std::string& plugin);
int RunDemo(const std::string& folder, const std::string& plugin);

// Prints "fxhost: <text>" on standard error.
void Complain(const std::string& text);

}  // namespace fxhost
