// The display for tests: its logical pixels per inch (win32::driver's).
#pragma once

namespace win32::testkit {

// Sets the logical pixels per inch (96, 120 or 144; 96 at start) that fonts,
// dialog units and the stock fonts follow; false, leaving it, for another
// value. Windows and fonts made before keep their size, so set it first.
bool SetLogicalDpi(int dpi);
int LogicalDpi();

}  // namespace win32::testkit
