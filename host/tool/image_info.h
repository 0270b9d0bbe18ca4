// `fxhost info FILE`: what an image file holds, one line a fact.
#pragma once

#include <string>

namespace fxhost {

// Prints the file's type, size, pages, samples, whether it is two-level
// (stored at 1 bit, or every colour sample 0 or the largest value, and then
// how many bytes its samples would take at 1 bit, or 4 for colour), its
// resolution and which metadata blocks it carries on standard output (of
// the first page; a line for the size, samples and two-level of each later
// page). The whole file is read, so
// that a cut or corrupt file is reported (exit 2) and blocks stored after the
// pixels are listed. Returns the tool's exit code; errors go to standard
// error as one line.
int RunImageInfo(const std::string& path);

}  // namespace fxhost
