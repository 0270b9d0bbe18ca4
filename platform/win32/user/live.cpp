// The interface for a live host: input delivered through the layer's own
// routing, the windows that changed since the last frame, composed window
// pictures and cursor shapes. No message loop is needed: every message the
// input causes is sent, and so has been handled when a call returns.
#include "win32/live.h"

#include <algorithm>

#include "platform/win32/user/window_manager.h"
#include "platform/win32/user/decoded_cursors.h"

namespace win32 {

namespace {

std::vector<HWND>& Changed() {
    static std::vector<HWND> changed;
    return changed;
}

// The IDC_ numbers LoadCursorA answers for the system.
const unsigned kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};

}  // namespace

void NoteChanged(HWND window) {
    std::vector<HWND>& changed = Changed();
    if (std::find(changed.begin(), changed.end(), window) == changed.end()) changed.push_back(window);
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
    std::vector<HWND> changed;
    changed.swap(Changed());
    return changed;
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
