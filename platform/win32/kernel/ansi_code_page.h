// The ANSI code page of the layer, for the parts of it that must follow it
// (SM_DBCSENABLED, text conversions).
#pragma once

#include <windows.h>

namespace win32 {

// 1252 or 932: the test kit's setting, else WIN32_ACP at start-up, else 1252.
UINT AnsiCodePage();

// Sets the ANSI code page; false, leaving it, for any but 1252 and 932.
bool SetAnsiCodePage(UINT codePage);

// True when the code page has double-byte characters (932).
bool IsDoubleByteCodePage(UINT codePage);

}  // namespace win32
