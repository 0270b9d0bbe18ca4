// Windows: creation and destruction, the parent/child tree with its
// z-order, geometry, visibility, enabled state, window longs and texts.
#include "platform/win32/user/window_manager.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// The table owns the records. Each sits behind its own pointer, so its address stays the same
// while other windows come and go.
struct WindowTable {
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // ordered by handle = creation order
    // Front is the top of the z-order, as in each record's list of children. CreateWindowExA puts
    // a new top-level window at the front, but a new child at the back.
    std::vector<HWND> topLevel;
    // This only grows, by 0x10 a window (0x10020, 0x10030, ...), so the handle of a destroyed
    // window is not given out again.
    uintptr_t next = 0x10020;  // far from atoms and small integers
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

// A null parent is never found in the table, so a top-level window falls through to the shared
// list. The reference into a parent's record lasts only as long as that parent.
std::vector<HWND>& SiblingsOf(const Window& window) {
    if (Window* parent = FindWindowRecord(window.parent)) return parent->children;
    return Table().topLevel;
}

// This needs the parent link and the record itself, so it must run before the record is erased. A
// window that is not listed changes nothing.
void Unlink(Window& window) {
    std::vector<HWND>& siblings = SiblingsOf(window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
}

// Places the window in its sibling list after 'insertAfter' (HWND_TOP,
// HWND_BOTTOM or a sibling); an unknown sibling leaves the order alone.
void PlaceInZOrder(Window& window, HWND insertAfter) {
    std::vector<HWND>& siblings = SiblingsOf(window);
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM && insertAfter != HWND_TOPMOST &&
        insertAfter != HWND_NOTOPMOST) {
        // The check comes before the removal below; otherwise an unknown sibling would leave the
        // window in no list at all.
        if (insertAfter == window.handle || std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end())
            return;
    }
    // Taking the window out first keeps it listed once. With A, B, C, placing A after C gives B, C
    // and then B, C, A.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(window.handle);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // There is no separate topmost band: all three values simply mean the front of the list.
        siblings.insert(siblings.begin(), window.handle);
    } else {
        // The search is repeated because the removal above may have shifted the elements and
        // invalidated earlier iterators.
        auto at = std::find(siblings.begin(), siblings.end(), insertAfter);
        siblings.insert(at + 1, window.handle);
    }
}

// The parent's area that a child uncovered or now covers needs repainting.
void InvalidateParentArea(const Window& window) {
    if (!window.parent) return;
    if (!FindWindowRecord(window.parent)) return;
    // A child's rectangle is already in its parent's client coordinates, so it is passed on
    // without conversion.
    InvalidateRect(window.parent, &window.rect, TRUE);
}

// Works on the window's own flag, whatever its ancestors show. No message is sent from here, so
// the record pointer stays good throughout.
void SetVisible(HWND handle, bool visible) {
    Window* w = FindWindowRecord(handle);
    if (!w) return;
    bool was = (w->style & WS_VISIBLE) != 0;
    // Showing a window that is already shown must not cause a repaint.
    if (was == visible) return;
    NoteChanged(handle);
    if (visible) {
        w->style |= WS_VISIBLE;
        InvalidateWhole(handle, true);
    } else {
        w->style &= ~WS_VISIBLE;
        InvalidateParentArea(*w);
    }
}

// WM_DESTROY reaches a parent before its children, WM_NCDESTROY after they are gone. Each message
// can run code that destroys windows, so the record is looked up again after each one.
void DestroyTree(HWND handle) {
    Window* w = FindWindowRecord(handle);
    // The flag stops a second pass when a procedure calls DestroyWindow on its own window while
    // handling WM_DESTROY.
    if (!w || w->destroying) return;
    w->destroying = true;
    NoteChanged(handle);
    ForgetInput(handle);
    Dispatch(handle, WM_DESTROY, 0, 0);
    w = FindWindowRecord(handle);
    if (!w) return;
    // A copy is walked because each destroyed child removes itself from the parent's own list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyTree(child);
    Dispatch(handle, WM_NCDESTROY, 0, 0);
    w = FindWindowRecord(handle);
    if (!w) return;
    if (w->ownedFont) DeleteObject(w->ownedFont);
    Unlink(*w);
    // Balances the increment in CreateWindowExA.
    w->windowClass->windows--;
    // This frees the record, so it has to come last: 'w' is dangling from here on.
    Table().windows.erase(reinterpret_cast<uintptr_t>(handle));
}

// Gives one pointer for both reading and writing a record field. Null sends the caller on to the
// window's extra bytes.
LONG_PTR* LongField(Window& w, int index) {
    switch (index) {
    case GWL_USERDATA: return &w.userData;
    default: return nullptr;
    }
}

}  // namespace

// The pointer is good only until the window is destroyed. Any code that dispatches a message must
// look the record up again before using it further.
Window* FindWindowRecord(HWND handle) {
    auto& windows = Table().windows;
    auto found = windows.find(reinterpret_cast<uintptr_t>(handle));
    return found == windows.end() ? nullptr : found->second.get();
}

std::vector<HWND>& TopLevelWindows() { return Table().topLevel; }

// Children and hidden windows are included, and the order is that of creation, not the z-order.
std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    for (auto& entry : Table().windows) all.push_back(entry.second->handle);
    return all;
}

// Each rectangle is relative to the parent, so the offsets add up: a child at (10, 20) in a
// top-level window at (100, 50) starts at (110, 70).
POINT ScreenOrigin(const Window& window) {
    POINT origin{window.rect.left, window.rect.top};
    for (Window* p = FindWindowRecord(window.parent); p; p = FindWindowRecord(p->parent)) {
        origin.x += p->rect.left;
        origin.y += p->rect.top;
    }
    return origin;
}

// One hidden ancestor hides the whole branch, even though the window's own flag is still set.
bool Visible(HWND handle) {
    Window* w = FindWindowRecord(handle);
    if (!w) return false;
    for (; w; w = FindWindowRecord(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// Asks about the window and all its ancestors, whereas IsWindowEnabled looks at the window's own
// flag alone.
bool EnabledChain(HWND handle) {
    Window* w = FindWindowRecord(handle);
    if (!w) return false;
    for (; w; w = FindWindowRecord(w->parent))
        if (w->style & WS_DISABLED) return false;
    return true;
}

BYTE* ExtraBytes(HWND handle, int offset, int size) {
    Window* w = FindWindowRecord(handle);
    // The whole range must fit: with 8 extra bytes, offset 4 and size 4 pass, but offset 4 and
    // size 8 give null. Negative offsets are refused too, which is how unknown negative window
    // long indexes end up as errors.
    if (!w || offset < 0 || size < 0 || static_cast<size_t>(offset) + size > w->extra.size()) return nullptr;
    return w->extra.data() + offset;
}

}  // namespace win32

using namespace win32;

// Sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in that order and shows the window last. Any
// of these can destroy it, so the handle is checked between steps and null is returned if the
// window is gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    std::shared_ptr<WindowClass> cls = FindClass(className, instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !FindWindowRecord(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The default in x settles y as well, and the default in width settles height, whatever was
    // passed for them.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;

    WindowTable& table = Table();
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.handle = reinterpret_cast<HWND>(table.next);
    table.next += 0x10;
    w.windowClass = cls;
    w.proc = cls->proc;
    w.instance = instance;
    // The visible bit is held back so that ShowWindow at the end finds a real change and
    // invalidates the window.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    // For a child the menu argument carries the control's id.
    w.id = (style & WS_CHILD) ? reinterpret_cast<UINT_PTR>(menu) : 0;
    // Negative sizes become 0, so the rectangle is never inverted.
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The parent given for a window without WS_CHILD is checked above but not kept, so GetParent
    // answers null for it.
    w.parent = (style & WS_CHILD) ? parent : nullptr;
    w.extra.assign(static_cast<size_t>(cls->windowExtra), 0);
    // The surface takes its size from the rectangle, which must be set by now.
    ResizeSurface(w);
    HWND handle = w.handle;
    // The record has to be in the table before the first message, since Dispatch finds its target
    // there. The local 'w' still refers to it after the move.
    table.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(record);
    cls->windows++;
    // New windows go below their siblings, so creation order is z-order.
    if (Window* p = FindWindowRecord(w.parent))
        p->children.push_back(handle);
    else
        table.topLevel.insert(table.topLevel.begin(), handle);

    // The procedure sees the style as the caller gave it, with WS_VISIBLE, although the record
    // does not have that bit yet.
    CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // A zero answer refuses the window. DestroyTree then takes it down in the usual way, so it
    // still gets WM_DESTROY and WM_NCDESTROY.
    if (!Dispatch(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        DestroyTree(handle);
        return nullptr;
    }
    // Here only -1 refuses; 0 means carry on.
    if (Dispatch(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyTree(handle);
        return nullptr;
    }
    Window* created = FindWindowRecord(handle);
    if (!created) return nullptr;
    Dispatch(handle, WM_SIZE, 0, MAKELPARAM(created->Width(), created->Height()));
    created = FindWindowRecord(handle);
    if (!created) return nullptr;
    Dispatch(handle, WM_MOVE, 0, MAKELPARAM(created->rect.left, created->rect.top));
    if ((style & WS_VISIBLE) && FindWindowRecord(handle)) ShowWindow(handle, SW_SHOW);
    return FindWindowRecord(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Hiding first marks the area beneath in the parent for repainting, which DestroyTree does not
    // do.
    if (w->style & WS_VISIBLE) SetVisible(window, false);
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

BOOL IsWindowVisible(HWND window) { return Visible(window) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND window) {
    Window* w = FindWindowRecord(window);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND window) {
    Window* w = FindWindowRecord(window);
    // The walk starts at the parent, so a window is not its own child. Descendants at any depth
    // count.
    for (Window* p = w ? FindWindowRecord(w->parent) : nullptr; p; p = FindWindowRecord(p->parent))
        if (p->handle == parent) return TRUE;
    return FALSE;
}

HWND GetParent(HWND window) {
    Window* w = FindWindowRecord(window);
    return w ? w->parent : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The front child is the topmost one.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return nullptr;
    std::vector<HWND>& siblings = SiblingsOf(*w);
    auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Next means lower in the z-order, previous means higher; both give null at the ends of the
    // list.
    case GW_HWNDNEXT: return (at + 1) < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at > siblings.begin() ? *(at - 1) : nullptr;
    default: return nullptr;
    }
}

BOOL ShowWindow(HWND window, int command) {
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    // Every command except SW_HIDE just shows the window. The return value is the earlier state,
    // not success.
    SetVisible(window, command != SW_HIDE);
    return was;
}

// Works out the new rectangle, marks what the parent must repaint, and only then sends WM_SIZE and
// WM_MOVE, so that handlers see the final geometry.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT old = w->rect;
    RECT next = old;
    // A move keeps the size: {10, 10, 110, 60} moved to (30, 40) becomes {30, 40, 130, 90}.
    if (!(flags & SWP_NOMOVE)) next = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(width, 0);
        next.bottom = next.top + std::max(height, 0);
    }
    bool moved = next.left != old.left || next.top != old.top;
    bool sized =
        (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    if (!(flags & SWP_NOZORDER)) PlaceInZOrder(*w, insertAfter);
    // Must run while the record still holds the old rectangle, so that the uncovered area is
    // marked.
    if ((moved || sized) && (w->style & WS_VISIBLE)) InvalidateParentArea(*w);
    if (moved || sized) NoteChanged(window);
    w->rect = next;
    if (sized) {
        // The surface is remade from the new rectangle, so the assignment above must come first.
        // Its content does not carry over as finished painting, hence the full invalidation with
        // erase.
        ResizeSurface(*w);
        InvalidateWhole(window, true);
    } else if (moved && (w->style & WS_VISIBLE)) {
        InvalidateParentArea(*w);
    }
    if (flags & SWP_SHOWWINDOW) SetVisible(window, true);
    if (flags & SWP_HIDEWINDOW) SetVisible(window, false);
    // From here on the sizes come from the local 'next' instead of the record, because a handler
    // may have destroyed the window.
    if (sized && FindWindowRecord(window))
        Dispatch(window, WM_SIZE, 0, MAKELPARAM(next.right - next.left, next.bottom - next.top));
    if (moved && FindWindowRecord(window)) Dispatch(window, WM_MOVE, 0, MAKELPARAM(next.left, next.top));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    (void)repaint;  // the window is invalidated either way and painted on the next update
    // SWP_NOZORDER makes the null insertAfter irrelevant; without it the window would jump to the
    // top.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows have no frame or caption here, so the client area is the whole window and starts at (0,
// 0).
BOOL GetClientRect(HWND window, LPRECT rect) {
    Window* w = FindWindowRecord(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->Width(), w->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    Window* w = FindWindowRecord(window);
    if (!w || !rect) return FALSE;
    POINT origin = ScreenOrigin(*w);
    *rect = RECT{origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    Window* w = FindWindowRecord(window);
    if (!w || !point) return FALSE;
    // The client origin is also the window's origin, so no border is added. ScreenToClient
    // subtracts the same offset.
    POINT origin = ScreenOrigin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    Window* w = FindWindowRecord(window);
    if (!w || !point) return FALSE;
    POINT origin = ScreenOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing to do when the state already matches: a disabled window with enable FALSE compares 1
    // with 1 and returns at once, without WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window cannot keep the keyboard focus or the mouse.
        HWND focus = Input().focus;
        // Focus in a descendant is dropped as well, since a disabled ancestor blocks it. The style
        // bit is already set by this point.
        if (focus == window || IsChild(window, focus)) SetFocus(nullptr);
        HWND capture = Input().capture;
        if (capture == window || IsChild(window, capture)) ReleaseCapture();
    }
    // Giving up focus or capture can run window procedures, so the window may no longer exist.
    if (FindWindowRecord(window)) Dispatch(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Tries the named indexes first, then the record's own field, then the extra bytes at that offset.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    }
    if (LONG_PTR* field = LongField(*w, index)) return *field;
    BYTE* bytes = ExtraBytes(window, index, sizeof(LONG_PTR));
    if (!bytes) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    // Copied byte by byte because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Returns the previous value. Since that can itself be 0, a 0 result alone does not show failure.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // The bits are stored as given, with no message, repaint or z-order change.
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWL_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(value);
        return old;
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // The new procedure takes effect with the next Dispatch. The old one is returned so that a
        // subclass can pass messages on through CallWindowProcA.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    }
    if (LONG_PTR* field = LongField(*w, index)) {
        old = *field;
        *field = value;
        return old;
    }
    BYTE* bytes = ExtraBytes(window, index, sizeof(LONG_PTR));
    if (!bytes) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(&old, bytes, sizeof old);
    std::memcpy(bytes, &value, sizeof value);
    return old;
}

// Extra bytes are read at LONG width, so the last four bytes can be reached even where a LONG_PTR
// would run past the end. Negative indexes go to the wider function.
LONG GetWindowLongA(HWND window, int index) {
    if (index >= 0) {
        BYTE* bytes = ExtraBytes(window, index, sizeof(LONG));
        if (!bytes) {
            // ExtraBytes gives null for a bad window and for a bad offset alike; the lookup tells
            // them apart.
            SetLastError(FindWindowRecord(window) ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    if (index >= 0) {
        BYTE* bytes = ExtraBytes(window, index, sizeof(LONG));
        if (!bytes) {
            SetLastError(FindWindowRecord(window) ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG old;
        // The old value must be saved before the new one overwrites the same bytes.
        std::memcpy(&old, bytes, sizeof old);
        std::memcpy(bytes, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

int GetDlgCtrlID(HWND window) {
    Window* w = FindWindowRecord(window);
    return w ? static_cast<int>(w->id) : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent as a message, not stored directly, so a class can react: a "Static" label repaints
    // itself on WM_SETTEXT.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
    if (!text || size <= 0 || !FindWindowRecord(window)) return 0;
    // Leaves an empty string in the buffer if the window's procedure does not answer WM_GETTEXT.
    text[0] = '\0';
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND window) {
    if (!FindWindowRecord(window)) return 0;
    // The default procedure's count leaves out the terminator, so a buffer for the whole text
    // needs one byte more.
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}
