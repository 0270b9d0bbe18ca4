// The parts of the usage text that several commands' help ends with.
#pragma once

#include <string>

namespace fxhost {

// Every exit code and what it means, and how a batch reports.
extern const char* const kExitCodes;

// The file types from the format table: each one's usage, whether this
// build handles it, and the extensions that name them.
std::string FileTypesText();

// The --format names, in lower case: "png, tiff, jpeg or pnm".
std::string FormatChoices();

}  // namespace fxhost
