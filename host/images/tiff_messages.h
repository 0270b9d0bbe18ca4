// libtiff's error texts turned into reasons a user can act on: "Write error
// at scanline 162" with the system's "No space left on device" becomes
// "cut short at row 162: no space left on device". A text this does not
// know comes back as it is.
#pragma once

#include <string>

namespace images {

// 'text' as libtiff formatted it; 'error' the errno when it reported it
// (used only for failed writes, where the system says why; 0 when unknown).
std::string ReadableTiffMessage(const std::string& text, int error);

// "cut short at row 162: no space left on device", for a write that failed
// at a row the caller knows better than libtiff does ('error' 0: no reason).
std::string CutShortAtRow(long row, int error);

}  // namespace images
