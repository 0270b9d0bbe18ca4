/*
 * Passes the code page to the win32 layer and returns its answer.
 */
#include "platform/win32/testkit/codepage.h"

#include "platform/win32/internal/codepage.h"

namespace win32::testkit {

bool SetAnsiCodePage(UINT codePage) { return win32::SetAnsiCodePage(codePage); }

}  // namespace win32::testkit
