// Replacing the output on Windows: MoveFileExA over the old file, which
// fails while another program holds that file open; the system's words
// give the reason.
#include <windows.h>

#include "output_file.h"

namespace fxhost {

bool ReplaceOutput(const std::string& from, const std::string& to, std::string* error) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD code = GetLastError();
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
    *error = length > 0 ? std::string(text, length) : "system error " + std::to_string(code);
    return false;
}

}  // namespace fxhost
