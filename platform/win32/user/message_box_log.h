// The message boxes the layer was asked to show, as the test kit reads them back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win32 {

struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    HWND focus = nullptr;  // the window that had the keyboard focus when it was asked for
};

// The boxes since the start or the last ForgetShownMessageBoxes, oldest first.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ForgetShownMessageBoxes();

}  // namespace win32
