// The layer's internal interface to its test kit: the state that tests
// observe and the faults they plan, which no product needs. libwin32.so
// exports these for the test kit (libwin32_testkit.a) alone; layers.txt lets
// no other folder above the layer include this header. Tests use the kit's
// own headers (platform/win32/testkit/), not this one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32/driver.h"

#define WIN32_PROBE_API __attribute__((visibility("default")))

namespace win32::probe {

// Kernel: the global allocator's fault plan and block count (counting starts
// at the plan: the next GlobalAlloc is number 1), modules registered from
// memory, the loader's last message, the ANSI code page (1252 or 932).
WIN32_PROBE_API void PlanGlobalAllocFault(long n, bool andAfter);
WIN32_PROBE_API void ClearGlobalAllocFaults();
WIN32_PROBE_API long CountedGlobalAllocCalls();
WIN32_PROBE_API size_t LiveGlobalBlocks();
WIN32_PROBE_API HINSTANCE RegisterStaticModule(const char* fileName, const void* resources, size_t size);
WIN32_PROBE_API const char* LastLoaderMessage();
WIN32_PROBE_API bool SetAnsiCodePage(UINT codePage);

// GDI: objects and device contexts alive now.
WIN32_PROBE_API size_t LiveGdiObjects();
WIN32_PROBE_API size_t LiveDeviceContexts();

// User: a window's own surface (empty, 0 x 0, for a bad window), one pixel
// of it (0xFFFFFFFF outside), whether it waits to be painted, the window
// under a screen point, hiding focus cues again.
WIN32_PROBE_API std::vector<COLORREF> SurfacePixels(HWND window, int* width, int* height);
WIN32_PROBE_API COLORREF SurfacePixel(HWND window, int x, int y);
WIN32_PROBE_API bool HasPendingPaint(HWND window);
WIN32_PROBE_API HWND WindowUnder(POINT screen);
WIN32_PROBE_API void HideFocusCues();

// A cursor as LoadCursorA decoded it, masks one entry per pixel, top row
// first; nullopt for a handle it did not give out.
struct CursorMasks {
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};
WIN32_PROBE_API std::optional<CursorMasks> CursorMasksOf(HCURSOR cursor);

// Every message box asked for since the start or the last forgetting.
struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    HWND focus = nullptr;  // the window that had the keyboard focus when it was asked for
};
WIN32_PROBE_API std::vector<ShownMessageBox> ShownMessageBoxes();
WIN32_PROBE_API void ForgetShownMessageBoxes();

// Called with every message the layer delivers to a window procedure; null
// (the start) calls nothing.
using MessageObserver = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_PROBE_API void SetMessageObserver(MessageObserver observer);

// Comctl: the position that dragging a trackbar's thumb to a point of its
// client area gives; -1 for a window that is not a trackbar.
WIN32_PROBE_API LONG TrackbarPositionAt(HWND trackbar, POINT point);

// Registry: whether a key exists, one value (names without regard to case),
// key handles open now, emptying the store (open keys act as deleted).
WIN32_PROBE_API bool RegistryKeyExists(HKEY root, const std::string& path);
WIN32_PROBE_API std::optional<driver::RegistryValue> RegistryValueOf(HKEY root, const std::string& path,
                                                                     const std::string& name);
WIN32_PROBE_API size_t OpenRegistryKeys();
WIN32_PROBE_API void ClearRegistry();

}  // namespace win32::probe
