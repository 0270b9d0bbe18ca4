// The pictures of fxhost settings: what the host window with the panel
// shows (--png) and the help box drawn as a window (--help-box), each
// written as an RGB PNG.
#pragma once

#include <windows.h>

#include <string>

#include "settings_system.h"

namespace fxhost {

// Writes what 'host' shows, once every pending paint is done. Returns false
// with 'error' set when the window shows nothing or the file cannot be
// written; nothing is left behind then.
bool WriteWindowPicture(HWND host, const std::string& path, std::string* error);

// Writes the help box as a window shows it (drawn first when the system
// gave no picture of it). Returns false with 'error' set when it cannot be
// drawn or written.
bool WriteHelpBoxPicture(settings_system::ShownBox* box, const std::string& path, std::string* error);

}  // namespace fxhost
