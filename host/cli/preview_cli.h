// The command line of fxhost preview.
#pragma once

#include "command.h"

namespace fxhost {

// Adds the "preview" subcommand to 'app'; its run is preview::RunPreview.
Command AddPreviewCommand(CLI::App* app);

}  // namespace fxhost
