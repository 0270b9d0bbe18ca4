// One command of fxhost as the command line sees it: its subcommand, whose
// options fill a record of the command's own, and the run that reads that
// record once the line is parsed. Each command's file adds its subcommand
// and gives this back; main runs the one that was parsed.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace fxhost {

struct Command {
    CLI::App* subcommand = nullptr;
    std::function<int()> run;  // the exit code
};

}  // namespace fxhost
