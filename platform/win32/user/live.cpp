// The interface for a live host: input delivered through the layer's own
// routing, the windows that changed since the last frame, composed window
// pictures and cursor shapes. No message loop is needed: every message the
// input causes is sent, and so has been handled when a call returns.
#include "win32/live.h"

#include "platform/win32/user/window_manager.h"
#include "platform/win32/user/decoded_cursors.h"

namespace win32 {

namespace {

// The windows noted since the last take, each once: a window's record
// carries whether it is listed, so noting is a lookup, not a search. Nothing
// is kept until a live host first takes the list, so a program without one
// (a test, a batch run) pays a flag test per change and holds nothing.
struct ChangedWindows {
    bool tracking = false;
    std::vector<HWND> listed;
};

ChangedWindows& Changed() {
    static ChangedWindows changed;
    return changed;
}

// The IDC_ numbers LoadCursorA answers for the system.
const unsigned kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};

}  // namespace

void NoteChanged(HWND window) {
    ChangedWindows& changed = Changed();
    if (!changed.tracking) return;
    Window* w = FindWindowRecord(window);
    if (!w || w->listedChanged) return;
    w->listedChanged = true;
    changed.listed.push_back(window);
}

}  // namespace win32

namespace win32::live {

bool DeliverMouse(MouseAction action, POINT screen) {
    MouseEvent event = action == MouseAction::Down ? MouseEvent::Down
                       : action == MouseAction::Up ? MouseEvent::Up
                                                   : MouseEvent::Move;
    return RouteMouse(event, screen);
}

bool DeliverKey(bool down, UINT key, int repeat) { return RouteKey(down, key, repeat); }

void PaintPending() { PaintTree(nullptr); }

std::vector<HWND> TakeChangedWindows() {
    ChangedWindows& changed = Changed();
    if (!changed.tracking) {
        // The first take: the host has shown nothing yet, so every window is new.
        changed.tracking = true;
        return AllWindows();
    }
    std::vector<HWND> taken;
    taken.swap(changed.listed);
    for (HWND window : taken)
        if (Window* w = FindWindowRecord(window)) w->listedChanged = false;
    return taken;
}

std::vector<COLORREF> ReadWindow(HWND window, int* width, int* height) { return ComposeWindow(window, width, height); }

bool CursorImageOf(HCURSOR cursor, CursorImage* image) {
    DecodedCursor decoded;
    if (!DecodedCursorOf(cursor, &decoded)) return false;
    const DecodedCursor* shape = &decoded;
    CursorImage out;
    for (unsigned id : kSystemCursors)
        if (LoadCursorA(nullptr, MAKEINTRESOURCEA(id)) == cursor) out.systemId = id;
    out.width = shape->width;
    out.height = shape->height;
    out.hotSpot = shape->hotSpot;
    if (out.systemId == 0) {
        out.andMask = std::move(decoded.andMask);
        out.xorMask = std::move(decoded.xorMask);
    }
    *image = std::move(out);
    return true;
}

}  // namespace win32::live
