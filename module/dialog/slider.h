// Dialog-level helpers for the panel's sliders, value texts and controls.
//
// Every helper takes the dialog window first and addresses its control by
// id. A control that the dialog lacks makes the helper do nothing: the
// results below say what the caller then sees. The helpers keep no state;
// everything lives in the controls.
#pragma once

#include <windows.h>

// Slider notification codes, in the high word of the WM_COMMAND wParam.
#define SLIDER_TRACKING 1  // the thumb is being dragged (TB_THUMBTRACK)
#define SLIDER_MOVED 2     // every other scroll code

// Sets up a trackbar from its own window text ("position min max line tick1
// tick2": tokens 3 to 5 are read; line size 1 and tick candidates 0 when
// absent), then the range and the position given here. Sends, in order,
// TBM_SETLINESIZE and TBM_SETTICFREQ (both only for a non-empty text),
// TBM_SETRANGEMIN, TBM_SETRANGEMAX and TBM_SETPOS. Returns 1, or 0 when the
// dialog has no such control (then nothing is sent).
int SliderInit(HWND dialog, int id, int position, int minimum, int maximum);

// Moves the trackbar's thumb, with redraw. Returns 1, or 0 when there is no
// such control.
int SliderSetPos(HWND dialog, int id, int position);

// The trackbar's position; 0 when there is no such control.
int SliderGetPos(HWND dialog, int id);

// Sets the control's text to 'value' followed by the wide 'suffix' (for
// instance "50%"), cut to 259 characters. Nothing happens without the control.
void SetValueText(HWND dialog, int id, int value, const WCHAR* suffix);

// Enables (1) or disables (0) the control; a combo box or list box is then
// invalidated so that it repaints in its new state. Returns 0 when there is
// no such control, 1 when it already is in the requested state (and nothing
// is done), otherwise the result of EnableWindow.
int EnableControl(HWND dialog, int id, int enable);

// Turns a trackbar's WM_HSCROLL or WM_VSCROLL into one WM_COMMAND sent to the
// trackbar's parent: the control id in the low word, 1 for TB_THUMBTRACK and
// 2 for every other scroll code in the high word, the control in lParam. A
// message from no control, or from a control of any other class, is ignored.
// The position is not used.
void ForwardSliderScroll(HWND dialog, HWND control, int scrollCode, int position);
