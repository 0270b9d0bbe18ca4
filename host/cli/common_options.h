// The options several commands share, each declared here once with its
// help: --plugin, --threads, --quiet, and --max-pixels with --max-pages.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "reader_limits.h"

namespace fxhost {

// --plugin PATH: the module to load; empty for the one beside the tool.
inline void AddPluginOption(CLI::App* command, std::string* plugin) {
    command->add_option("--plugin", *plugin, "the effect module (default: the one beside fxhost)")->type_name("PATH");
}

// --threads N: threads in all, 1 to 1024; 0 (not given) for every processor.
inline void AddThreadsOption(CLI::App* command, int* threads) {
    command
        ->add_option("--threads", *threads,
                     "threads in all (1 to 1024, default: every processor); a batch shares them\n"
                     "between its -j files, and one image uses its share on bands of rows")
        ->check(CLI::Range(1, 1024))
        ->type_name("N");
}

// --max-pixels N, --max-pages N: what one input may cost its reader, set
// with images::SetReaderLimits before the command runs.
inline void AddReaderLimitOptions(CLI::App* command, images::ReaderLimits* limits) {
    command
        ->add_option("--max-pixels", limits->pagePixels,
                     "refuse an input with a page of more pixels than this, width times height,\n"
                     "before decoding it (exit 3; default: no limit but each format's own)")
        ->check(CLI::Range(uint64_t{1}, UINT64_MAX))
        ->type_name("N");
    command
        ->add_option("--max-pages", limits->pages,
                     "refuse an input of more pages than this, before decoding it (exit 3; default:\n"
                     "no limit)")
        ->check(CLI::Range(1, 1 << 30))
        ->type_name("N");
}

// -q, --quiet: no progress bar.
inline void AddQuietOption(CLI::App* command, bool* quiet) {
    command->add_flag("-q,--quiet", *quiet,
                      "no progress bar (it shows only when standard error is a terminal) and no notes");
}

}  // namespace fxhost
