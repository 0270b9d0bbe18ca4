// The common controls this project uses: the trackbar.
//
// A trackbar keeps a position inside its range (0 to 100 at creation) and
// turns the user's keys and mouse into WM_HSCROLL (WM_VSCROLL for TBS_VERT)
// to its parent: the scroll code in the low word of wParam, the position in
// the high word for TB_THUMBTRACK and TB_THUMBPOSITION (0 otherwise), the
// trackbar in lParam. The position is updated before each notification.
#pragma once

#include <windows.h>

#define TRACKBAR_CLASSA "msctls_trackbar32"
#define TRACKBAR_CLASS TRACKBAR_CLASSA

// Styles.
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

// Messages. Setters with a redraw flag take it in wParam.
#define TBM_GETPOS (WM_USER)            // the position
#define TBM_GETRANGEMIN (WM_USER + 1)   // the minimum
#define TBM_GETRANGEMAX (WM_USER + 2)   // the maximum
#define TBM_SETPOS (WM_USER + 5)        // lParam: position, clamped into the range
#define TBM_SETRANGE (WM_USER + 6)      // lParam: minimum in the low word, maximum in the high word
#define TBM_SETRANGEMIN (WM_USER + 7)   // lParam: minimum; the position follows into the range
#define TBM_SETRANGEMAX (WM_USER + 8)   // lParam: maximum; the position follows into the range
#define TBM_GETNUMTICS (WM_USER + 16)   // ticks drawn, both ends included
#define TBM_SETTICFREQ (WM_USER + 20)   // wParam: frequency of automatic ticks
#define TBM_SETPAGESIZE (WM_USER + 21)  // lParam: page size; returns the previous one
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)  // lParam: line size; returns the previous one
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)    // lParam: RECT* that gets the thumb, client coordinates
#define TBM_GETCHANNELRECT (WM_USER + 26)  // lParam: RECT* that gets the channel

// Scroll codes of the notifications.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// The trackbar needs no set-up here; kept for code written for the system.
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_BAR_CLASSES 0x00000004
WIN32API void InitCommonControls(void);
WIN32API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
