/*
 * Forwards to win32::SetAnsiCodePage; without the qualifier the call would recurse.
 */
#include "platform/win32/testkit/code_page_kit.h"

#include "platform/win32/kernel/ansi_code_page.h"

namespace win32::testkit {

bool SetAnsiCodePage(UINT codePage) { return win32::SetAnsiCodePage(codePage); }

}  // namespace win32::testkit
