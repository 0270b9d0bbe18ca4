// The ANSI code page for tests: 1252 (the default) or 932, to act as a
// double-byte system. Process-wide; the environment variable WIN32_ACP sets
// it at start-up.
#pragma once

#include <windows.h>

namespace win32::testkit {

// Sets the ANSI code page; false, leaving it as it was, for any other than 1252 and 932.
bool SetAnsiCodePage(UINT codePage);

}  // namespace win32::testkit
