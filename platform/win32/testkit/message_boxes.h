// Message boxes for tests: every box the layer was asked to show, in order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win32::testkit {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    HWND focus = nullptr;  // the window that had the keyboard focus when it was asked for
};

// The boxes recorded since the start or the last ClearMessageBoxes, oldest first.
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();

}  // namespace win32::testkit
