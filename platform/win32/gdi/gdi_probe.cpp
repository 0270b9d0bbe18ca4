// GDI's part of the test kit's interface (probe.h).
#include "platform/win32/probe/probe.h"

#include <mutex>

#include "platform/win32/gdi/gdi_objects.h"

namespace win32::probe {

size_t LiveGdiObjects() {
    std::lock_guard lock(gdi::GdiMutex());
    return gdi::LiveObjects();
}

size_t LiveDeviceContexts() {
    std::lock_guard lock(gdi::GdiMutex());
    return gdi::LiveDeviceContexts();
}

}  // namespace win32::probe
