// Message boxes: never shown, recorded for the test kit and answered at once.
#include <windows.h>

#include <mutex>

#include "platform/win32/testkit/message_boxes.h"

namespace {

std::mutex& BoxesMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<win32::testkit::MessageBoxRecord>& Boxes() {
    static auto* boxes = new std::vector<win32::testkit::MessageBoxRecord>;
    return *boxes;
}

// The answer of the first button of the box's button set.
int FirstButton(UINT flags) {
    switch (flags & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:            return IDYES;
    case MB_RETRYCANCEL:      return IDRETRY;
    }
    return IDOK;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    win32::testkit::MessageBoxRecord box{owner, text ? text : "", caption ? caption : "", flags, GetFocus()};
    std::lock_guard lock(BoxesMutex());
    Boxes().push_back(std::move(box));
    return FirstButton(flags);
}

namespace win32::testkit {

std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard lock(BoxesMutex());
    return Boxes();
}

void ClearMessageBoxes() {
    std::lock_guard lock(BoxesMutex());
    Boxes().clear();
}

}  // namespace win32::testkit
