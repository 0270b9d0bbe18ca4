// Patch windows for painting tests: a host window with children of the
// patch class, so that each look is reached as a user reaches it (pressing,
// dragging, focusing) before the patch is painted. The class is registered
// for the module's instance while the windows exist.
//
//   PatchWindows windows;
//   HWND patch = windows.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 12, 12);
//   std::vector<COLORREF> pixels = windows.Paint(patch);
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "module/draw/bitmap_canvas.h"
#include "kit/module_under_test.h"
#include "patch/patch_control.h"
#include "patch/patch_paint.h"
#include "platform/win32/testkit/capture.h"

class PatchWindows {
public:
    PatchWindows() {
        EXPECT_NE(PatchRegisterClass(StaticModuleInstance(), 0), 0);
        WNDCLASSA hostClass = {};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.lpszClassName = kHostClass;
        RegisterClassA(&hostClass);
        host_ = CreateWindowExA(0, kHostClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
    }
    // Destroying the patches ends any press they hold.
    ~PatchWindows() {
        DestroyWindow(host_);
        PatchUnregisterClass(StaticModuleInstance());
        UnregisterClassA(kHostClass, nullptr);
    }
    PatchWindows(const PatchWindows&) = delete;
    PatchWindows& operator=(const PatchWindows&) = delete;

    HWND Host() const { return host_; }

    HWND Create(DWORD style, int width, int height, const char* text = "") {
        return CreateWindowExA(0, "patch", text, style, 10, 10, width, height, host_, nullptr, StaticModuleInstance(),
                               nullptr);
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
    static constexpr const char* kHostClass = "painthost";

    HWND host_ = nullptr;
};
