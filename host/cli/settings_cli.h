// The command line of fxhost settings.
#pragma once

#include "command.h"

namespace fxhost {

// Adds the "settings" subcommand to 'app'. Its run puts the actions back
// into the order they were given (kExitUsage after a complaint about a
// malformed one), then runs RunSettings.
Command AddSettingsCommand(CLI::App* app);

}  // namespace fxhost
