// `fxhost info FILE`: what an image file holds, one line a fact.
#pragma once

#include <string>

namespace fxhost {

// Prints the file's type, size, pages, samples, resolution and which
// metadata blocks it carries on standard output (of the first page; a line
// for the size and samples of each later page). The whole file is read, so
// that a cut or corrupt file is reported (exit 2) and blocks stored after the
// pixels are listed. Returns the tool's exit code; errors go to standard
// error as one line.
int RunImageInfo(const std::string& path);

}  // namespace fxhost
