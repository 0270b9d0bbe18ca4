// The settings panel's controller: its dialog procedure and the handlers it
// dispatches to.
//
// The controller keeps no state of its own. It reads the image's data type
// and the ThresholdParams record through the settings phase's current
// ParmsRecord, writes every slider movement back into that record at once,
// and works on the controls through the slider and patch helpers. A control
// the panel lacks makes the operation on it do nothing; without a current
// record (or one without parameters) the handlers that need it do nothing.
#pragma once

#include <windows.h>

// The panel's dialog procedure, which the module exports as DlgProc.
INT_PTR CALLBACK PanelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: sets each slider up and shows its level, sets the lock box
// and lays the panel out for the data type (disables, hides, colours).
void InitPanel(HWND dialog);

// WM_COMMAND from control 'id': a slider stores its position as its level
// (and in every level while locked), the lock box toggles the lock, the
// title button shows the help box. The notification code is not examined.
void OnCommand(HWND dialog, int id, HWND control, int code);

// For each row whose flag 'f1' to 'f4' is nonzero, in the order 1 to 4:
// stores 'value' in its level, moves its slider and writes "value%" into its
// value text.
void SetLevels(HWND dialog, int f1, int f2, int f3, int f4, int value);

// Colours the patch 'id', if the dialog has it.
void SetPatchColor(HWND dialog, int id, BYTE red, BYTE green, BYTE blue);

// Shows the help box of control 'id' (title string id + 1, text id + 2;
// a string that cannot be loaded shows as empty), owned by the parent of the
// panel's parent, and gives the focus back to the window that had it.
// Returns 1.
int ShowHelp(HWND dialog, int id);

// WM_SETCURSOR: over the title button sets the help cursor, sets the
// dialog's message result to TRUE and returns TRUE; anywhere else, or when
// the cursor cannot be loaded, returns FALSE for the default handling.
BOOL OnSetCursor(HWND dialog, HWND window);
