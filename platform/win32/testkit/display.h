// The display for tests and the host: its logical pixels per inch.
#pragma once

#include "platform/win32/testkit/testkit_api.h"

namespace win32::testkit {

// Sets the logical pixels per inch (96, 120 or 144; 96 at start) that fonts,
// dialog units and the stock fonts follow; false, leaving it, for another
// value. Windows and fonts made before keep their size, so set it first.
WIN32_TESTKIT_API bool SetLogicalDpi(int dpi);
WIN32_TESTKIT_API int LogicalDpi();

}  // namespace win32::testkit
