// The display's pixels per inch, set by tests and the host.
#include "platform/win32/testkit/display.h"

#include "platform/win32/gdi/logical_dpi.h"

namespace win32::testkit {

bool SetLogicalDpi(int dpi) { return win32::SetLogicalDpi(dpi); }
int LogicalDpi() { return win32::LogicalDpi(); }

}  // namespace win32::testkit
