// The window manager's records: classes, windows and the process-wide state
// of focus, capture and the pointer. Private to the layer.
//
// Everything here runs on the user-interface thread, as window procedures
// do; nothing is locked. Handles are never reused, so a stale HWND is simply
// not found. Code that sends a message never keeps a Window* across it: the
// procedure may destroy the window, so the record is looked up again.
#pragma once

#include <windows.h>

#include "platform/win32/gdi/surface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    bool system = false;  // provided to every instance, never unregistered
    int windows = 0;      // live windows of this class
    std::vector<BYTE> classBytes;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    std::string text;
    RECT rect{};  // in the parent's client coordinates (screen for top level)
    HWND parent = nullptr;
    std::vector<HWND> children;  // z-order: the first is the top
    std::vector<BYTE> extra;
    Surface surface;
    bool surfaceNew = true;  // not drawn on since it was made: it shows what lies beneath at its first DC
    RECT invalid{};          // bounds of the update region; empty when none
    bool erase = false;      // WM_ERASEBKGND due at the next BeginPaint
    bool destroying = false;
    bool listedChanged = false;  // in the live host's list of changed windows
    HFONT dialogFont = nullptr;  // dialogs: the font of WM_SETFONT, for WM_GETFONT
    HFONT ownedFont = nullptr;   // deleted with the window (a dialog's template font)

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// The window for a handle, or null when it does not exist (or is being
// torn down after WM_NCDESTROY).
Window* FindWindowRecord(HWND handle);
// Windows without parent, first is the top.
std::vector<HWND>& TopLevelWindows();
// Every live window handle, in creation order.
std::vector<HWND> AllWindows();

// Class lookup: the instance's own class first, then the system classes.
// 'name' may be an atom (MAKEINTATOM). Registers the system classes on the
// first lookup.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);
// The name a class string or atom stands for, for messages and errors.
std::string ClassNameOf(LPCSTR name);
// Registers a system class; used by RegisterButtonClass and friends.
ATOM RegisterSystemClass(const WNDCLASSA& wndClass, ATOM fixedAtom = 0);

// Sends to the window procedure and records the message for spies.
LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window origin in screen coordinates.
POINT ScreenOrigin(const Window& window);
// Whether the window and all its ancestors are visible / enabled.
bool Visible(HWND window);
bool EnabledChain(HWND window);

// The extra bytes at 'offset' for 'size' bytes, or null when out of range.
BYTE* ExtraBytes(HWND window, int offset, int size);

// Focus and capture, cleared without messages when their window dies.
struct InputState {
    HWND focus = nullptr;
    HWND capture = nullptr;
    // Double clicks: the last button down, counted rather than timed.
    HWND lastDownWindow = nullptr;
    POINT lastDownPoint{};
    bool lastDownWasDouble = false;
    bool buttonDown = false;
    POINT pointer{};            // screen coordinates
    bool keyboardUsed = false;  // a key has been pressed: focus rectangles show
};
InputState& Input();
// Whether controls draw their focus rectangle: as on a classic display with
// keyboard cues hidden, only once the user has pressed a key.
bool FocusCuesShown();
// Drops the focus and capture held by 'window' as it is destroyed.
void ForgetInput(HWND window);

// Input as a user produces it (input.cpp). Mouse events name a point on
// the screen and go to the capture holder or to the window under it; key
// events go to the focus window. Each returns whether a window got it.
enum class MouseEvent { Down, Up, Move };
bool RouteMouse(MouseEvent event, POINT screen);
bool RouteKey(bool down, UINT key, int repeat);
// The deepest visible, enabled window under the screen point, or null.
HWND WindowUnder(POINT screen);
// The next button down is a single click, whatever came before.
void ForgetLastClick();

// Paint cycle helpers (paint.cpp): the whole client becomes invalid.
void InvalidateWhole(HWND window, bool erase);
// Resizes the surface to the client area after a size change.
void ResizeSurface(Window& window);

// Painting and composing (compose.cpp). PaintTree sends WM_PAINT to the
// window and its descendants (every window for null) that have something
// invalid, parents before children, for a bounded number of rounds.
// ComposeWindow gives the window's surface with its visible children drawn
// over it in z-order, each clipped to its parent.
bool HasInvalid(const Window& window);
void PaintTree(HWND window);
std::vector<COLORREF> ComposeWindow(HWND window, int* width, int* height);

// Change tracking for a live host (live.cpp): marks a window whose pixels,
// size, place or visibility changed, to be listed by TakeChangedWindows.
// Does nothing until a host has taken the list once; each window is listed
// at most once between two takes.
void NoteChanged(HWND window);

// The test kit's observer (user_probe.cpp): called for every message dispatched.
void RecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win32
