// The global allocator's fault plan and block count: the allocator consults
// the plan, and the test kit sets it and reads the count.
#pragma once

#include <cstddef>

namespace win32 {

// Counts a GlobalAlloc call and tells whether the fault plan fails it.
bool ShouldFailGlobalAlloc();

// From the next GlobalAlloc on, the n-th fails; with 'andAfter' every later
// one too. Restarts the count of calls.
void PlanGlobalAllocFault(long n, bool andAfter);

// No more faults; the count of calls restarts.
void ClearGlobalAllocFaults();

// GlobalAlloc calls since the plan was last set or cleared.
long CountedGlobalAllocCalls();

// Number of global memory blocks alive now.
size_t LiveGlobalBlocks();

}  // namespace win32
