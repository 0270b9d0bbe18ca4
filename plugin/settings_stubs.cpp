// The settings phase and the dialog procedure, until they are built.
#include "plugin/fx_exports.h"

// Stub until the settings phase is built: no panel is created.
FX_EXPORT int FX_CALL FXBeginParms(ParmsRecord* record, const char* parameters) {
    (void)record;
    (void)parameters;
    return 0;
}

// Stub until the settings phase is built: there is no parameter string.
FX_EXPORT char* FX_CALL FXGetParms(ParmsRecord* record) {
    (void)record;
    return 0;
}

// Stub until the settings phase is built: nothing to close.
FX_EXPORT int FX_CALL FXEndParms(ParmsRecord* record) {
    (void)record;
    return 0;
}

// Stub until the dialog controller is built: handles no message.
FX_EXPORT INT_PTR CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}
