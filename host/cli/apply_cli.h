// The command line of fxhost apply.
#pragma once

#include "command.h"

namespace fxhost {

// Adds the "apply" subcommand to 'app': every option declared once, bound
// to its field of the ApplyOptions record that RunApply reads.
Command AddApplyCommand(CLI::App* app);

}  // namespace fxhost
