// The display's logical pixels per inch and GetDeviceCaps.
#include <windows.h>

#include <atomic>

#include "platform/win32/gdi/gdi_objects.h"
#include "platform/win32/gdi/logical_dpi.h"

namespace win32 {

namespace {

constexpr int kBaseDpi = 96;

// A function-local static is initialised on first use, so callers running during static
// initialisation still see 96.
std::atomic<int>& DpiSetting() {
    static std::atomic<int> dpi{kBaseDpi};
    return dpi;
}

}  // namespace

int LogicalDpi() { return DpiSetting().load(); }

// An unsupported value leaves the current setting unchanged.
bool SetLogicalDpi(int dpi) {
    if (dpi != 96 && dpi != 120 && dpi != 144) return false;
    DpiSetting().store(dpi);
    return true;
}

// MulDiv rounds to nearest: 11 at 120 DPI is 13.75 and gives 14.
int ScaleToDpi(int value) { return MulDiv(value, LogicalDpi(), kBaseDpi); }

}  // namespace win32

int GetDeviceCaps(HDC dc, int index) {
    std::lock_guard lock(win32::gdi::GdiMutex());
    win32::gdi::DeviceContext* record = win32::gdi::FindDC(dc);
    if (!record) return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return win32::LogicalDpi();
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // A memory DC reports 1 until a colour bitmap is selected into it.
    case BITSPIXEL: return record->monochrome ? 1 : 32;
    case PLANES: return 1;
    }
    // An unsupported index gives 0, just like an unknown DC.
    return 0;
}
