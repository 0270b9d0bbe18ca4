// A window's pixels, shared by the window manager (which owns one surface per
// window, the size of its client area) and GDI (which draws on it).
#pragma once

#include <windows.h>

#include <vector>

namespace win32 {

// Pixels are COLORREF values (0x00BBGGRR), row-major, top row first, so a
// test can compare them with RGB(...) directly.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    void Resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    COLORREF* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Implemented by GDI: a device context that draws on 'surface' in its own
// coordinates, clipped to it. The surface must outlive the DC.
HDC CreateSurfaceDC(Surface* surface);
void DeleteSurfaceDC(HDC dc);

}  // namespace win32
