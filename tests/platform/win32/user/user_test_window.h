// A window class for window-manager tests: its procedure hands each message
// to a per-test handler first and falls back to DefWindowProcA, and the
// fixture destroys every window and class a test made.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/testkit/spy.h"

namespace user_test {

// Returns true when it handled the message, with the result in *result.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

inline Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

inline LRESULT CALLBACK TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CurrentHandler() && CurrentHandler()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

inline HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(0x5000); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentHandler() = nullptr;
        Register("testwnd", 0, 8);
        Register("testdbl", CS_DBLCLKS, 0);
    }
    void TearDown() override {
        CurrentHandler() = nullptr;
        for (HWND w : made_)
            if (IsWindow(w)) DestroyWindow(w);
        ReleaseCapture();
        SetFocus(nullptr);
        for (const std::string& name : classes_) UnregisterClassA(name.c_str(), TestInstance());
    }

    ATOM Register(const char* name, UINT style, int windowExtra, HCURSOR cursor = nullptr, HBRUSH brush = nullptr) {
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = TestProc;
        wc.cbWndExtra = windowExtra;
        wc.hInstance = TestInstance();
        wc.hCursor = cursor;
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        ATOM atom = RegisterClassA(&wc);
        if (atom) classes_.push_back(name);
        return atom;
    }

    // A visible top-level window at (x, y) on the screen.
    HWND Top(int x, int y, int w, int h, const char* cls = "testwnd", DWORD style = WS_VISIBLE) {
        HWND window =
            CreateWindowExA(0, cls, "top", WS_POPUP | style, x, y, w, h, nullptr, nullptr, TestInstance(), nullptr);
        made_.push_back(window);
        return window;
    }
    // A visible child at (x, y) of the parent's client area.
    HWND Child(HWND parent, int id, int x, int y, int w, int h, const char* cls = "testwnd", DWORD style = WS_VISIBLE) {
        return CreateWindowExA(0, cls, "", WS_CHILD | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), TestInstance(), nullptr);
    }

    std::vector<HWND> made_;
    std::vector<std::string> classes_;
};

// (window, message) pairs, for order checks.
using Delivery = std::pair<HWND, UINT>;
inline std::vector<Delivery> Deliveries(const win32::testkit::MessageSpy& spy, const std::vector<UINT>& only) {
    std::vector<Delivery> out;
    for (const auto& m : spy.Messages())
        for (UINT code : only)
            if (m.message == code) out.emplace_back(m.window, m.message);
    return out;
}

}  // namespace user_test
