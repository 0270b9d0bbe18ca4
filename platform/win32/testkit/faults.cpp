#include "platform/win32/testkit/faults.h"

#include <atomic>

#include "platform/win32/internal/faults.h"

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

}  // namespace win32

namespace win32::testkit {

void FailGlobalAllocAt(long n, bool andAfter) {
    calls = 0;
    failAfter = andAfter;
    failAt = n;
}

void ClearAllocFaults() {
    failAt = 0;
    failAfter = false;
    calls = 0;
}

long GlobalAllocCalls() { return calls.load(); }

size_t LiveGlobalBlocks() { return win32::LiveGlobalBlocks(); }

}  // namespace win32::testkit
