// The display's pixels per inch.
#include "platform/win32/testkit/display.h"

#include "win32/driver.h"

namespace win32::testkit {

bool SetLogicalDpi(int dpi) { return driver::SetLogicalDpi(dpi); }
int LogicalDpi() { return driver::LogicalDpi(); }

}  // namespace win32::testkit
