// The options several commands share, each declared here once with its
// help: --plugin, --threads and --quiet.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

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

// -q, --quiet: no progress bar.
inline void AddQuietOption(CLI::App* command, bool* quiet) {
    command->add_flag("-q,--quiet", *quiet,
                      "no progress bar (it shows only when standard error is a terminal) and no notes");
}

}  // namespace fxhost
