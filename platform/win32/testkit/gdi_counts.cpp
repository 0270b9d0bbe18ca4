/*
 * Reads the GDI layer's live counts, taking GdiMutex for each read and releasing it on return.
 */
#include "platform/win32/testkit/gdi_counts.h"

#include <mutex>

#include "platform/win32/gdi/gdi_objects.h"

namespace win32::testkit {

size_t LiveGdiObjects() {
    std::lock_guard lock(gdi::GdiMutex());
    return gdi::LiveObjects();
}

size_t LiveDeviceContexts() {
    std::lock_guard lock(gdi::GdiMutex());
    return gdi::LiveDeviceContexts();
}

}  // namespace win32::testkit
