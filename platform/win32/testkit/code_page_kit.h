// The ANSI code page for tests: 1252 (the default) or 932, to act as a
// double-byte system. Process-wide; the environment variable WIN32_ACP sets
// it at start-up.
#pragma once

#include <windows.h>

#include "platform/win32/testkit/testkit_api.h"

namespace win32::testkit {

// Sets the ANSI code page; false, leaving it as it was, for any other than 1252 and 932.
WIN32_TESTKIT_API bool SetAnsiCodePage(UINT codePage);

}  // namespace win32::testkit
