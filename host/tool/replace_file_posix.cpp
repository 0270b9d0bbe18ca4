// Replacing the output on POSIX systems: rename(2), atomic within a folder.
#include <cstdio>
#include <cstring>
#include <cerrno>

#include "output_file.h"

namespace fxhost {

bool ReplaceOutput(const std::string& from, const std::string& to, std::string* error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *error = std::strerror(errno);
    return false;
}

}  // namespace fxhost
