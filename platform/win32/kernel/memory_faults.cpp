// The global allocator's fault plan. Process-wide and lock-free: threads
// that allocate at once each count their call exactly once.
#include "platform/win32/kernel/memory_faults.h"

#include <atomic>

namespace {
std::atomic<long> calls{0};
std::atomic<long> failAt{0};  // 0: no fault
std::atomic<bool> failAfter{false};
}  // namespace

namespace win32 {

bool ShouldFailGlobalAlloc() {
    long n = ++calls;
    long at = failAt.load();
    return at > 0 && (n == at || (failAfter.load() && n > at));
}

void PlanGlobalAllocFault(long n, bool andAfter) {
    calls = 0;
    failAfter = andAfter;
    failAt = n;
}

void ClearGlobalAllocFaults() {
    failAt = 0;
    failAfter = false;
    calls = 0;
}

long CountedGlobalAllocCalls() { return calls.load(); }

}  // namespace win32
