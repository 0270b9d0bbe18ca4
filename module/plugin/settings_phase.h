// The panel's dialog class, which the module registers at load and the
// settings phase (FXBeginParms, FXGetParms, FXEndParms, DlgProc in
// records/fx_exports.h) uses.
#pragma once

#include <windows.h>

// Registers "fxdialog" for the module: the system dialog class with that
// name, the light grey stock brush and the module's instance. Returns the
// class atom, or 0 when the system class cannot be read or the name is
// already taken for the module.
ATOM RegisterPanelDialogClass(void);

// Unregisters "fxdialog" for the module; a failure is ignored.
void UnregisterPanelDialogClass(void);
