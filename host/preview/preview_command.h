// fxhost preview: the module's settings panel in a window beside the user's
// image, thresholded live; Enter or Apply writes the output as `fxhost apply`
// does and prints the parameter string, Esc or closing writes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "levels.h"

namespace preview {

struct PreviewOptions {
    std::string input;
    std::string output;                              // empty: the input's name with -threshold before its extension
    std::optional<std::string> params;               // --params
    fxhost::LevelOptions levels;                     // --level, --red, ...
    std::string plugin;                              // empty: the module beside the tool
    int page = 0;                                    // --page: the one page shown and written; 0: every page written
    int width = 0, height = 0;                       // the window; 0: 1280 x 800, or less to fit the screen
    std::size_t cacheBytes = std::size_t{32} << 20;  // tiles of 1:1 pixels kept at most
};

// The most pixels a view holds, whatever the window's size.
constexpr long long kMaxViewPixels = 4LL << 20;

// "dir/photo.jpg" -> "dir/photo-threshold.jpg"; a name without an extension
// gets "-threshold" at its end. With 'extension' ("png", no dot) that
// extension replaces the input's.
std::string DefaultOutputName(const std::string& input, const std::string& extension = "");

// The output's name in 'output': -o, else the default name of a type that
// holds the result (the input's own; TIFF for every page of several, PNG for
// one page, when the input's type is not written, as GIF is not or as an
// animated WebP's type holds one page). Checks that the input's page can be
// read and that the output can hold the result, as apply would, so that a
// window never opens for an output that cannot be written. 0, or the exit
// code with the reason told.
int ChooseOutput(const PreviewOptions& options, std::string* output);

// Runs the command; returns the tool's exit code: 0 written, 4 closed
// without writing, 1 usage or no display, and apply's codes for the rest.
int RunPreview(const PreviewOptions& options);

}  // namespace preview
