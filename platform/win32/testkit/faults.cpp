/*
 * Forwards the test kit's allocation-fault and block-count calls to the kernel layer, keeping no
 * state of its own.
 */
#include "platform/win32/testkit/faults.h"

#include "platform/win32/kernel/memory_faults.h"

namespace win32::testkit {

void FailGlobalAllocAt(long n, bool andAfter) { PlanGlobalAllocFault(n, andAfter); }

void ClearAllocFaults() { ClearGlobalAllocFaults(); }

long GlobalAllocCalls() { return CountedGlobalAllocCalls(); }

size_t LiveGlobalBlocks() { return win32::LiveGlobalBlocks(); }

}  // namespace win32::testkit
