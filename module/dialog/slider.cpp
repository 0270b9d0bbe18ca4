// The slider helpers: trackbar set-up, position, value text, enabling and
// the forwarding of scroll messages as commands.
#include "dialog/slider.h"

#include <commctrl.h>
#include <stdarg.h>

#include "support/tokens.h"

// Bytes of control text read and written, terminator included.
static const int kControlTextSize = 260;
// wvsprintfA writes at most this many bytes, terminator included.
static const int kFormatterLimit = 1024;
// Long enough for every class name compared here, with room to spare.
static const int kClassNameSize = 64;

// Tokens of a slider's text read by the set-up.
static const int kLineSizeToken = 3;
static const int kFirstTickToken = 4;
static const int kSecondTickToken = 5;
static const int kDefaultLineSize = 1;

static const char kTrackbarClass[] = "msctls_trackbar32";
static const char kComboBoxClass[] = "combobox";
static const char kListBoxClass[] = "listbox";

// The tick frequency from the two candidates: the one that is not 0, or the
// smaller when both are set.
static int TickFrequency(int first, int second) {
    if (first == 0) return second;
    if (second == 0) return first;
    return first < second ? first : second;
}

int SliderInit(HWND dialog, int id, int position, int minimum, int maximum) {
    HWND slider = GetDlgItem(dialog, id);
    if (!slider) return 0;
    char text[kControlTextSize];
    if (GetWindowTextA(slider, text, kControlTextSize) <= 0) text[0] = 0;
    if (text[0]) {
        int found = 0;
        int lineSize = TokenInt(text, kLineSizeToken, &found);
        if (!found) lineSize = kDefaultLineSize;
        SendMessageA(slider, TBM_SETLINESIZE, 0, (LPARAM)lineSize);
        int frequency = TickFrequency(TokenInt(text, kFirstTickToken, 0), TokenInt(text, kSecondTickToken, 0));
        SendMessageA(slider, TBM_SETTICFREQ, (WPARAM)frequency, 0);
    }
    SendMessageA(slider, TBM_SETRANGEMIN, FALSE, (LPARAM)minimum);
    SendMessageA(slider, TBM_SETRANGEMAX, FALSE, (LPARAM)maximum);
    SendMessageA(slider, TBM_SETPOS, TRUE, (LPARAM)position);
    return 1;
}

int SliderSetPos(HWND dialog, int id, int position) {
    HWND slider = GetDlgItem(dialog, id);
    if (!slider) return 0;
    SendMessageA(slider, TBM_SETPOS, TRUE, (LPARAM)position);
    return 1;
}

int SliderGetPos(HWND dialog, int id) {
    HWND slider = GetDlgItem(dialog, id);
    if (!slider) return 0;
    return (int)SendMessageA(slider, TBM_GETPOS, 0, 0);
}

static void FormatInto(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(buffer, format, arguments);
    va_end(arguments);
}

void SetValueText(HWND dialog, int id, int value, const WCHAR* suffix) {
    static const WCHAR kEmpty[] = {0};
    // Formatted aside first: the formatter may write up to its own limit,
    // while a control text is held to 259 characters.
    char formatted[kFormatterLimit];
    FormatInto(formatted, "%d%ls", value, suffix ? suffix : kEmpty);
    char text[kControlTextSize];
    lstrcpynA(text, formatted, kControlTextSize);
    SetDlgItemTextA(dialog, id, text);
}

// Nonzero when the window's class is 'name', compared without regard to case.
static int HasClass(HWND window, const char* name) {
    char className[kClassNameSize];
    if (GetClassNameA(window, className, kClassNameSize) <= 0) return 0;
    return TextEqualsNoCase(className, name);
}

int EnableControl(HWND dialog, int id, int enable) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    int enabled = (GetWindowLongA(control, GWL_STYLE) & WS_DISABLED) ? 0 : 1;
    if (enabled == enable) return 1;
    int result = EnableWindow(control, enable);
    if (HasClass(control, kComboBoxClass) || HasClass(control, kListBoxClass)) InvalidateRect(control, 0, TRUE);
    return result;
}

void ForwardSliderScroll(HWND dialog, HWND control, int scrollCode, int position) {
    (void)dialog;
    (void)position;
    if (!control || !HasClass(control, kTrackbarClass)) return;
    WORD code = scrollCode == TB_THUMBTRACK ? SLIDER_TRACKING : SLIDER_MOVED;
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}
