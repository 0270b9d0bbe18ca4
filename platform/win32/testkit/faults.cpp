/*
 * Plans GlobalAlloc failures and reads the allocation counters through the probe, which holds all
 * the state; nothing is kept here.
 */
#include "platform/win32/testkit/faults.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

void FailGlobalAllocAt(long n, bool andAfter) { probe::PlanGlobalAllocFault(n, andAfter); }

void ClearAllocFaults() { probe::ClearGlobalAllocFaults(); }

long GlobalAllocCalls() { return probe::CountedGlobalAllocCalls(); }

size_t LiveGlobalBlocks() { return probe::LiveGlobalBlocks(); }

}  // namespace win32::testkit
