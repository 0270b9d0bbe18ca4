// Allocation faults for tests: make GlobalAlloc fail on purpose.
//
// Counting starts at the call to FailGlobalAllocAt: the first GlobalAlloc
// after it is number 1. Faults are process-wide.
#pragma once

#include <cstddef>

namespace win32::testkit {

// The n-th GlobalAlloc from now fails; with 'andAfter', every one after it too.
void FailGlobalAllocAt(long n, bool andAfter = false);
// No more faults.
void ClearAllocFaults();
// GlobalAlloc calls since the last FailGlobalAllocAt or ClearAllocFaults.
long GlobalAllocCalls();
// Global memory blocks alive now, to prove that nothing leaked.
size_t LiveGlobalBlocks();

}  // namespace win32::testkit
