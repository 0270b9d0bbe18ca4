/*
 * Reads the probe's counts of live GDI objects and device contexts.
 */
#include "platform/win32/testkit/gdi_counts.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

size_t LiveGdiObjects() { return probe::LiveGdiObjects(); }

size_t LiveDeviceContexts() { return probe::LiveDeviceContexts(); }

}  // namespace win32::testkit
