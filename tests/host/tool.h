// Runs the built fxhost as a user would, through the shell.
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Runs fxhost with 'args' (each quoted), with 'env' assignments before it
// (e.g. "FXHOST_STOP_AT_ROW=3"), standard input from 'input' when given.
// Standard output and error are captured.
ToolRun Fxhost(const std::vector<std::string>& args, const std::string& env = "", const std::string& input = "");

// Runs fxhost with 'args', output discarded; returns its exit code and its
// peak resident memory in kilobytes (from wait4), or code -1 when it cannot run.
struct ToolPeak {
    int code = -1;
    long maxRssKb = 0;
};
ToolPeak FxhostPeak(const std::vector<std::string>& args);

// The folder holding the built products.
std::string BinDir();

}  // namespace hosttest
