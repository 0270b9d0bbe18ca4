// Windows, messages, dialogs, the button and static controls, focus, capture
// and painting: the window-manager half of the user interface.
//
// Windows here have no screen. They keep sizes, positions, z-order, styles,
// texts, focus, capture and a pixel surface the size of their client area;
// a window has no non-client area, so its client and window rectangles are
// the same size. Functions fail as Win32 does: a null handle, FALSE or 0,
// with GetLastError telling why where Win32 sets it.
#pragma once

#include "types.h"

// ---- Procedures and records ------------------------------------------------

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;
typedef const WNDCLASSA* LPCWNDCLASSA;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Classic dialog templates; the records are packed to 2 bytes as stored.
#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE;
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18, "DLGTEMPLATE is 18 bytes, as stored");
static_assert(sizeof(DLGITEMTEMPLATE) == 18, "DLGITEMTEMPLATE is 18 bytes, as stored");
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// ---- Messages ---------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_CAPTURECHANGED 0x0215
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// Hit-test codes (low word of a WM_SETCURSOR lParam).
#define HTERROR (-2)
#define HTNOWHERE 0
#define HTCLIENT 1

// Mouse key flags (wParam of mouse messages).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// ---- Virtual keys -----------------------------------------------------------

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28

// ---- Window styles ----------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_CONTROLPARENT 0x00010000L

#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

// ---- Buttons and statics ----------------------------------------------------

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_NOTIFY 0x00004000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L

#define ODT_BUTTON 4

// ---- Dialogs -----------------------------------------------------------------

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// The dialog's own window bytes: the message result, the dialog procedure
// and a user value, each pointer-sized. DWL_* are the 32-bit names, which
// exist only where a pointer fits a LONG; DWL_MSGRESULT is 0 everywhere.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DWL_MSGRESULT 0
#if UINTPTR_MAX == 0xffffffffu
#define DWL_DLGPROC 4
#define DWL_USER 8
#define DLGWINDOWEXTRA 30
#else
#define DLGWINDOWEXTRA 48
#endif

// ---- Window long indices, show commands, positions -------------------------

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_HWNDPARENT GWL_HWNDPARENT
#define GWLP_ID GWL_ID
#define GWLP_USERDATA GWL_USERDATA

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// Errors the window manager reports through GetLastError.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// ---- Window classes (window_class.cpp) -------------------------------------

// Registers a class for its instance; names compare without regard to case.
// Returns the class atom, or 0 when the name is taken for that instance or
// the record is unusable (no name, no procedure, negative extra bytes).
WIN32API ATOM RegisterClassA(const WNDCLASSA* wndClass);
// Removes the instance's class. FALSE when there is none or windows of it
// still exist.
WIN32API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Copies the class record of the instance's class, or of a system class
// whatever the instance; the name (or atom) is the caller's. FALSE if none.
WIN32API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass);
// Copies the window's class name, always terminated; returns its length
// without the terminator, or 0 for a bad window or buffer.
WIN32API int GetClassNameA(HWND window, LPSTR name, int size);

// ---- Windows (window.cpp) ---------------------------------------------------

// Creates a window; x, y are in the parent's client coordinates (the
// screen for a window without parent). Sends WM_NCCREATE, WM_CREATE, WM_SIZE
// and WM_MOVE; either creation message refusing destroys the window again.
// Returns null for an unknown class, a bad parent, or a refusal.
WIN32API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, a)
// WM_DESTROY to the window, then to its children as each is destroyed,
// WM_NCDESTROY after the children. FALSE for a bad window.
WIN32API BOOL DestroyWindow(HWND window);
WIN32API BOOL IsWindow(HWND window);
// TRUE when the window and all its ancestors have WS_VISIBLE.
WIN32API BOOL IsWindowVisible(HWND window);
WIN32API BOOL IsWindowEnabled(HWND window);
WIN32API BOOL IsChild(HWND parent, HWND window);
// The parent of a child window, null otherwise.
WIN32API HWND GetParent(HWND window);
// Siblings in z-order (first is the top) and the top child; null if none.
WIN32API HWND GetWindow(HWND window, UINT relation);
// Returns whether the window was visible before.
WIN32API BOOL ShowWindow(HWND window, int command);
// Moves, sizes, reorders, shows or hides; FALSE for a bad window.
WIN32API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
WIN32API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The client rectangle: (0, 0) to the size. FALSE for a bad window.
WIN32API BOOL GetClientRect(HWND window, LPRECT rect);
// The window rectangle in screen coordinates. FALSE for a bad window.
WIN32API BOOL GetWindowRect(HWND window, LPRECT rect);
WIN32API BOOL ClientToScreen(HWND window, LPPOINT point);
WIN32API BOOL ScreenToClient(HWND window, LPPOINT point);
// Sends WM_ENABLE when the state changes; returns TRUE when the window was
// disabled before. Disabling the focus window takes the focus away.
WIN32API BOOL EnableWindow(HWND window, BOOL enable);
// Window longs: GWL_* or extra bytes at offsets 0 and up. 0 for a bad
// window or index (with ERROR_INVALID_INDEX).
WIN32API LONG GetWindowLongA(HWND window, int index);
WIN32API LONG SetWindowLongA(HWND window, int index, LONG value);
WIN32API LONG_PTR GetWindowLongPtrA(HWND window, int index);
WIN32API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WIN32API int GetDlgCtrlID(HWND window);
// Texts travel through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
WIN32API BOOL SetWindowTextA(HWND window, LPCSTR text);
WIN32API int GetWindowTextA(HWND window, LPSTR text, int size);
WIN32API int GetWindowTextLengthA(HWND window);

// ---- Messages (message.cpp) -------------------------------------------------

// Calls the window procedure at once; 0 for a bad window.
WIN32API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32API LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The defaults: texts, WM_SETCURSOR (parent first, then the class cursor or
// the arrow), WM_ERASEBKGND with the class brush, WM_PAINT validates.
WIN32API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Dialogs (dialog.cpp) ---------------------------------------------------

// Builds a modeless dialog from a classic template. Returns null when the
// template is malformed or a control cannot be created.
WIN32API HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                         DLGPROC dialogProc, LPARAM initParam);
// The window procedure of dialog classes: asks the dialog procedure first.
WIN32API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The child with that id, or null (ERROR_CONTROL_ID_NOT_FOUND).
WIN32API HWND GetDlgItem(HWND dialog, int id);
WIN32API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
WIN32API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
WIN32API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WIN32API UINT IsDlgButtonChecked(HWND dialog, int id);
WIN32API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog's base units: the average character width in the low word
// and height in the high word of the system font (8 and 16 here).
WIN32API LONG GetDialogBaseUnits(void);

// ---- Focus, capture (input.cpp) ---------------------------------------------

// WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new; returns the
// old one. Null for a bad window (the focus stays).
WIN32API HWND SetFocus(HWND window);
WIN32API HWND GetFocus(void);
// Returns the previous holder; WM_CAPTURECHANGED tells it that it lost.
WIN32API HWND SetCapture(HWND window);
WIN32API BOOL ReleaseCapture(void);
WIN32API HWND GetCapture(void);

// ---- Painting (paint.cpp) ---------------------------------------------------

// Adds the rectangle (the whole client when null) to the update region;
// a null window does nothing and returns FALSE.
WIN32API BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
WIN32API BOOL ValidateRect(HWND window, LPCRECT rect);
// The bounds of the update region; FALSE when nothing is invalid.
WIN32API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Sends WM_PAINT only when something is invalid.
WIN32API BOOL UpdateWindow(HWND window);
// Sends WM_ERASEBKGND when the erase flag is set (a child's surface given
// first, where it is due, what its parent painted beneath it), validates,
// and returns a DC on the window's surface; null for a bad window.
WIN32API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
WIN32API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC on the window's surface (a 1 x 1 screen surface for null).
WIN32API HDC GetDC(HWND window);
WIN32API int ReleaseDC(HWND window, HDC dc);

// ---- Text and edges drawn for controls (draw_text.cpp, draw_edge.cpp) -------

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000
// Draws 'count' bytes (-1: up to the terminator) of text in 'rect' with the
// DC's font and colours. Lines end at '\n' ("\r\n" too) unless DT_SINGLELINE;
// DT_WORDBREAK also breaks a line before the word that would cross the right
// edge (a word wider than the rectangle stays whole). Each line is placed at
// the left, centre or right; DT_VCENTER and DT_BOTTOM place a single line.
// Drawing is clipped to 'rect' unless DT_NOCLIP. Unless DT_NOPREFIX, "&x"
// draws x underlined and "&&" draws "&" (DT_HIDEPREFIX: no underline).
// DT_CALCRECT draws nothing: it sets the rectangle's right to fit the widest
// line (kept when word breaking finds every word narrower) and its bottom to
// fit the lines. Returns the height of the text (for DT_VCENTER and
// DT_BOTTOM, from the rectangle's top to the text's bottom), 0 on failure:
// a bad DC or null text or rectangle.
WIN32API int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
// Draws a 3-D edge of one or two pixel rings along the sides named by
// 'flags': outer ring first, then the inner, in the classic edge colours
// (raised: highlight and 3-D light above and left, dark shadow and shadow
// below and right; sunken the other way round; BF_SOFT swaps the outer and
// inner top-left colours). BF_FLAT and BF_MONO draw
// shadow or frame colour rings, BF_MIDDLE fills the inside with the face
// colour and BF_ADJUST shrinks 'rect' to the inside. FALSE for a bad DC or
// null rectangle.
WIN32API BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Inverts every other pixel of the rectangle's one-pixel border, starting at
// its top left corner, so a second call with the same rectangle removes it.
// FALSE for a bad DC or null rectangle.
WIN32API BOOL DrawFocusRect(HDC dc, const RECT* rect);
