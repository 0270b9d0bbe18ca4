// The tool's commands, after the command line has been read.
// Each returns the tool's exit code (exit_codes.h) and prints its own errors,
// one line each, on standard error.
#pragma once

#include <optional>
#include <string>

#include "apply_options.h"
#include "effect_module.h"
#include "levels.h"

namespace fxhost {

// fxhost apply: every input through the module into its output.
int RunApply(const ApplyOptions& options);
// The parameter string of --params, --auto or the level options. False
// after a complaint when they contradict each other.
bool ComposeParams(const std::optional<std::string>& params, const LevelOptions& levels, bool autoLevels,
                   std::string* composed);
// fxhost info: what the module tells a host about itself.
int RunInfo(const std::string& plugin);
// fxhost demo: the test charts and their results in 'folder'.
int RunDemo(const std::string& folder, const std::string& plugin);

// Prints "fxhost: <text>" on standard error.
void Complain(const std::string& text);
// Loads the module ('plugin', empty: the one beside the tool). False after
// a complaint when it cannot be loaded.
bool LoadModule(const std::string& plugin, EffectModule* module);

}  // namespace fxhost
