// Allocation faults for tests: make GlobalAlloc fail on purpose.
//
// Counting starts at the call to FailGlobalAllocAt: the first GlobalAlloc
// after it is number 1. Faults are process-wide.
#pragma once

#include <cstddef>

#include "platform/win32/testkit/testkit_api.h"

namespace win32::testkit {

// The n-th GlobalAlloc from now fails; with 'andAfter', every one after it too.
WIN32_TESTKIT_API void FailGlobalAllocAt(long n, bool andAfter = false);
// No more faults.
WIN32_TESTKIT_API void ClearAllocFaults();
// GlobalAlloc calls since the last FailGlobalAllocAt or ClearAllocFaults.
WIN32_TESTKIT_API long GlobalAllocCalls();
// Global memory blocks alive now, to prove that nothing leaked.
WIN32_TESTKIT_API size_t LiveGlobalBlocks();

}  // namespace win32::testkit
