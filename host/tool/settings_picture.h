// The pictures of fxhost settings: what the host window with the panel
// shows (--png) and the help box drawn as a window (--help-box), each
// written as an RGB PNG. Only the layer's builds take pictures.
#pragma once

#include <windows.h>

#include <string>

namespace fxhost {

// Writes what 'host' shows, once every pending paint is done. Returns false
// with 'error' set when the window shows nothing or the file cannot be
// written; nothing is left behind then.
bool WriteWindowPicture(HWND host, const std::string& path, std::string* error);

// Writes a help box with this caption and text as a window shows it.
// Returns false with 'error' set when it cannot be drawn or written.
bool WriteHelpBoxPicture(const std::string& caption, const std::string& text, const std::string& path,
                         std::string* error);

}  // namespace fxhost
