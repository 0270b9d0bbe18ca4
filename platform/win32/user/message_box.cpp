// Message boxes: recorded, then answered at once, or by the live host's
// handler when one is set.
#include <windows.h>

#include <mutex>

#include "platform/win32/probe/probe.h"
#include "win32/live.h"

namespace {

// Created on first use and never freed, so it outlives the destructors of static objects at exit.
std::mutex& BoxesMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Callers hold BoxesMutex while they use the returned list.
std::vector<win32::probe::ShownMessageBox>& Boxes() {
    static auto* boxes = new std::vector<win32::probe::ShownMessageBox>;
    return *boxes;
}

// The live host's handler; boxes show on the user-interface thread only.
win32::live::MessageBoxHandler handler = nullptr;
void* handlerContext = nullptr;
// Set while the handler runs, so that a box asked for from inside it is answered at once instead
// of entering it again.
bool handlerShowing = false;

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    win32::probe::ShownMessageBox box{owner, text ? text : "", caption ? caption : "", flags, GetFocus()};
    {
        // The lock ends with this block, before the handler runs, so the handler can itself ask
        // for a box or read the log without deadlock.
        std::lock_guard lock(BoxesMutex());
        Boxes().push_back(box);
    }
    if (handler == nullptr || handlerShowing) return win32::live::FirstButtonAnswer(flags);
    handlerShowing = true;
    int answer = handler(handlerContext, owner, box.text.c_str(), box.caption.c_str(), flags);
    handlerShowing = false;
    return answer;
}

namespace win32::live {

int FirstButtonAnswer(UINT flags) {
    // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 4
    // and answers IDYES.
    switch (flags & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    }
    return IDOK;
}

// A null handler brings back immediate answers.
void SetMessageBoxHandler(MessageBoxHandler newHandler, void* context) {
    handler = newHandler;
    handlerContext = context;
}

}  // namespace win32::live

namespace win32::probe {

std::vector<ShownMessageBox> ShownMessageBoxes() {
    std::lock_guard lock(BoxesMutex());
    // The copy is made under the lock.
    return Boxes();
}

void ForgetShownMessageBoxes() {
    std::lock_guard lock(BoxesMutex());
    Boxes().clear();
}

}  // namespace win32::probe
