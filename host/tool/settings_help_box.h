// The help box of fxhost settings drawn as a window, for --help-box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

// Draws a message box with the caption and text (its lines wrapped) and an
// OK button, as the layer's windows paint it at the display's pixels per
// inch. Fills 'pixels' (COLORREF values, 0x00BBGGRR, rows top first) and the size.
// Returns false, leaving them, when the windows or fonts cannot be made.
// Only the layer's builds draw; elsewhere there is no such function.
bool DrawHelpBox(const std::string& caption, const std::string& text, std::vector<uint32_t>* pixels, int* width,
                 int* height);

}  // namespace fxhost
