// The layer for a host that drives its windows as a scripted user would,
// with no screen (fxhost settings and register): input at a window's client
// points, where to point on a trackbar, painting a window, the display's
// pixels per inch, and what the in-memory registry holds.
//
//   MouseDown/MouseMove/MouseUp(window, x, y), Click(window[, x, y]),
//   KeyDown/KeyUp/PressKey(key)         -> input, routed as a user's
//   ThumbCenter, PointForPosition       -> where to drag a trackbar's thumb
//   PaintAll(window)                    -> WM_PAINT until nothing is invalid
//   SetLogicalDpi, LogicalDpi           -> the display's pixels per inch
//   RegistrySubkeys, RegistryValues     -> the registry's keys and values
//   ExportRegistry(File)                -> the registry as a REGEDIT4 file
//
// A window's picture comes from win32::live::ReadWindow and message boxes
// from win32::live::SetMessageBoxHandler (win32/live.h).
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define WIN32_DRIVER_API __attribute__((visibility("default")))

namespace win32::driver {

// Input, produced as a user would: points are in a window's client
// coordinates, turned into screen points and routed through capture,
// hit-testing and enabled state (win32::live::DeliverMouse); keys go to the
// focus window. Each returns whether some window received the event (false
// when the point hits nothing enabled, or no enabled window has the focus).
WIN32_DRIVER_API bool MouseDown(HWND window, int x, int y);
WIN32_DRIVER_API bool MouseMove(HWND window, int x, int y);
WIN32_DRIVER_API bool MouseUp(HWND window, int x, int y);
// Down and up at the point; at the centre of the client area without one.
WIN32_DRIVER_API bool Click(HWND window, int x, int y);
WIN32_DRIVER_API bool Click(HWND window);
// Double clicks are counted, not timed: a second down on the same spot of a
// CS_DBLCLKS window is a double click. This makes the next down single, as
// if time had passed.
WIN32_DRIVER_API void ForgetLastClick();
// WM_KEYDOWN with the repeat count (more than 1 marks the key as held), and
// WM_KEYUP, to the focus window.
WIN32_DRIVER_API bool KeyDown(UINT key, int repeat = 1);
WIN32_DRIVER_API bool KeyUp(UINT key);
WIN32_DRIVER_API bool PressKey(UINT key);

// Trackbars, in their client coordinates; (-1, -1) for a window that is not
// a trackbar. The middle of the thumb at its current position, and a point
// that dragging the thumb's middle to sets 'position' (clamped into the
// range: when the range has more positions than the channel has pixels, the
// nearest one that can be pointed at).
WIN32_DRIVER_API POINT ThumbCenter(HWND trackbar);
WIN32_DRIVER_API POINT PointForPosition(HWND trackbar, LONG position);

// Sends WM_PAINT to 'window' and its descendants that have something
// invalid, parents before children, until nothing is left (a window that
// keeps invalidating itself is painted a bounded number of times). A null
// window paints every window.
WIN32_DRIVER_API void PaintAll(HWND window = nullptr);

// The logical pixels per inch (96, 120 or 144; 96 at start) that fonts,
// dialog units and the stock fonts follow; false, leaving it, for another
// value. Windows and fonts made before keep their size, so set it first.
WIN32_DRIVER_API bool SetLogicalDpi(int dpi);
WIN32_DRIVER_API int LogicalDpi();

// The registry. Paths are below a root (HKEY_LOCAL_MACHINE, ...),
// backslash-separated and without regard to case, as the API takes them.
struct RegistryValue {
    std::string name;  // empty: the default value
    DWORD type = 0;
    std::vector<BYTE> data;  // exactly the bytes stored
};
// The subkeys' names in the registry's order; empty when the key does not exist.
WIN32_DRIVER_API std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& path);
// The key's values in the order they were first set; empty when it does not exist.
WIN32_DRIVER_API std::vector<RegistryValue> RegistryValues(HKEY root, const std::string& path);
// The whole registry as the text of a REGEDIT4 file that the system's
// registry editor imports: "REGEDIT4", a blank line, then for every key
// below the roots (and a root that holds values) its "[ROOT\path]" line,
// its values and a blank line; CRLF line ends. Strings are written up to
// their first zero byte, or as hex(1) when they hold a line break; DWORDs as
// dword:0000002a; binary as hex:01,02; other types as hex(type):.
WIN32_DRIVER_API std::string ExportRegistry();
// Writes that text to a file; false when the file cannot be written.
WIN32_DRIVER_API bool ExportRegistryFile(const std::string& fileName);

}  // namespace win32::driver
