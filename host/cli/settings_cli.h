// The command line of fxhost settings.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "settings_command.h"

namespace fxhost {

// Adds the "settings" subcommand to 'app'; its options fill 'options' and
// 'type' as they are read. The footer ends its help text.
CLI::App* AddSettingsCommand(CLI::App* app, SettingsOptions* options, const std::string& footer);

// After parsing: the data type and the actions of 'command', in the order
// they were given. Returns the exit code of RunSettings, or kExitUsage after
// a complaint about a malformed action.
int RunSettingsCommand(const CLI::App* command, SettingsOptions* options);

}  // namespace fxhost
