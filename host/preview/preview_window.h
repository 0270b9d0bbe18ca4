// What the command hands the window: everything checked and loaded that
// does not need a screen. Each system has its own window back end
// (sdl_window.cpp, win32_window.cpp) over one session (preview_session.h).
#pragma once

#include <string>

#include "effect_module.h"
#include "preview_command.h"

namespace preview {

struct PreviewStart {
    const PreviewOptions* options = nullptr;
    const fxhost::EffectModule* module = nullptr;
    std::string params;  // the panel starts from these
    std::string output;  // where Apply writes
};

// Opens the window, reads the view, runs until Apply or Esc; the exit code.
int RunPreviewWindow(const PreviewStart& start);

}  // namespace preview
