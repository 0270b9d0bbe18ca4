// Patch windows for painting tests: a host window with patch children whose
// window procedure only paints, so that painting is seen on its own.
//
//   PatchWindows windows;
//   HWND patch = windows.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 12, 12);
//   std::vector<COLORREF> pixels = windows.Paint(patch);
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "draw/bitmap_canvas.h"
#include "patch/patch_control.h"
#include "patch/patch_paint.h"
#include "platform/win32/testkit/capture.h"

class PatchWindows {
public:
    PatchWindows() {
        WNDCLASSA patchClass = {};
        patchClass.lpfnWndProc = PaintOnly;
        patchClass.cbWndExtra = 4;
        patchClass.lpszClassName = kPatchClass;
        RegisterClassA(&patchClass);
        WNDCLASSA hostClass = {};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.lpszClassName = kHostClass;
        RegisterClassA(&hostClass);
        host_ = CreateWindowExA(0, kHostClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    }
    ~PatchWindows() {
        patchPressed = 0;
        patchInside = 0;
        DestroyWindow(host_);
        UnregisterClassA(kPatchClass, nullptr);
        UnregisterClassA(kHostClass, nullptr);
    }
    PatchWindows(const PatchWindows&) = delete;
    PatchWindows& operator=(const PatchWindows&) = delete;

    HWND Host() const { return host_; }

    HWND Create(DWORD style, int width, int height, const char* text = "") {
        return CreateWindowExA(0, kPatchClass, text, style, 10, 10, width, height, host_, nullptr, nullptr, nullptr);
    }

    // Fills the patch's surface with kUntouched, paints it through WM_PAINT
    // and returns every pixel, top row first.
    static std::vector<COLORREF> Paint(HWND patch) {
        HDC dc = GetDC(patch);
        RECT client;
        GetClientRect(patch, &client);
        HBRUSH brush = CreateSolidBrush(kUntouched);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        ReleaseDC(patch, dc);
        InvalidateRect(patch, nullptr, FALSE);
        UpdateWindow(patch);
        int width = 0, height = 0;
        return win32::testkit::SurfacePixels(patch, &width, &height);
    }

private:
    static constexpr const char* kPatchClass = "painttest";
    static constexpr const char* kHostClass = "painthost";

    static LRESULT CALLBACK PaintOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_PAINT: PaintPatch(window); return 0;
        case WM_ERASEBKGND: return 1;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND host_ = nullptr;
};
