// The settings phase's module-wide state and the panel's dialog class.
//
// FXBeginParms, FXGetParms and FXEndParms (plugin/fx_exports.h) are built on
// this state; the dialog controller reads the current record through it.
// One settings phase at a time, on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "plugin/fx_exports.h"

// The ParmsRecord of the latest FXBeginParms; null before the first.
ParmsRecord* CurrentParmsRecord(void);

// The settings panel, or null when none is shown.
HWND SettingsPanel(void);

// Registers "fxdialog" for the module: the system dialog class with that
// name, the light grey stock brush and the module's instance. Returns the
// class atom, or 0 when the system class cannot be read or the name is
// already taken for the module.
ATOM RegisterPanelDialogClass(void);

// Unregisters "fxdialog" for the module; a failure is ignored.
void UnregisterPanelDialogClass(void);
