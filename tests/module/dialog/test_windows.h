// Windows for tests of the dialog helpers, linked with the module's code: a
// plain "fxtest" class whose procedure is DefWindowProcA, and plain stand-ins
// registered under the combo box and list box class names. The fixture
// destroys every window it made and unregisters its classes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kit/module_under_test.h"
#include "support/module_instance.h"

namespace dialogtest {

inline HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(0x7100); }

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetModuleInstance(StaticModuleInstance());
        for (const char* name : {"fxtest", "combobox", "listbox"}) Register(name);
        parent = CreateWindowExA(0, "fxtest", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 TestInstance(), nullptr);
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
        ReleaseCapture();
        SetFocus(nullptr);
        for (const std::string& name : classes_) UnregisterClassA(name.c_str(), TestInstance());
    }

    HWND Child(const char* cls, int id, DWORD style, int x = 0, int y = 0, int w = 60, int h = 20,
               const char* text = "") {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), TestInstance(), nullptr);
    }

    HWND parent = nullptr;

private:
    void Register(const char* name) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = TestInstance();
        wc.lpszClassName = name;
        if (RegisterClassA(&wc)) classes_.push_back(name);
    }
    std::vector<std::string> classes_;
};

}  // namespace dialogtest
