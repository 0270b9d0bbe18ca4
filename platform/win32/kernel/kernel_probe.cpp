// The kernel's part of the test kit's interface (probe.h).
#include "platform/win32/probe/probe.h"

#include "platform/win32/kernel/ansi_code_page.h"
#include "platform/win32/kernel/memory_faults.h"
#include "platform/win32/kernel/module.h"

namespace win32::probe {

// The win32:: prefix matters: unqualified, the same name would find this function and recurse.
void PlanGlobalAllocFault(long n, bool andAfter) { win32::PlanGlobalAllocFault(n, andAfter); }
void ClearGlobalAllocFaults() { win32::ClearGlobalAllocFaults(); }
// Calls the plan failed count too.
long CountedGlobalAllocCalls() { return win32::CountedGlobalAllocCalls(); }
size_t LiveGlobalBlocks() { return win32::LiveGlobalBlocks(); }

// Null when the resources don't parse; null or empty ones are accepted.
HINSTANCE RegisterStaticModule(const char* fileName, const void* resources, size_t size) {
    return win32::RegisterModule(fileName, resources, size);
}

// Points into a per-thread string that this thread's next LoadLibraryA changes.
const char* LastLoaderMessage() { return win32::LastLoaderMessage(); }

bool SetAnsiCodePage(UINT codePage) { return win32::SetAnsiCodePage(codePage); }

}  // namespace win32::probe
