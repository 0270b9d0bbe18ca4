/*
 * Passes a test's choice of ANSI code page to the probe.
 */
#include "platform/win32/testkit/code_page_kit.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

bool SetAnsiCodePage(UINT codePage) { return probe::SetAnsiCodePage(codePage); }

}  // namespace win32::testkit
