// The command line of fxhost preview.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "preview_command.h"

namespace fxhost {

// Adds the "preview" subcommand to 'app'; its options fill 'options'. The
// footer ends its help text.
CLI::App* AddPreviewCommand(CLI::App* app, preview::PreviewOptions* options, const std::string& footer);

}  // namespace fxhost
