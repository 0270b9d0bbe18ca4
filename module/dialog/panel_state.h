// The settings phase's module-wide state that the panel reads: the record of
// the latest FXBeginParms and the panel window. One settings phase at a
// time, on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "records/fx_records.h"

// The ParmsRecord of the latest FXBeginParms; null before the first.
ParmsRecord* CurrentParmsRecord(void);
void SetCurrentParmsRecord(ParmsRecord* record);

// The settings panel, or null when none is shown.
HWND SettingsPanel(void);
void SetSettingsPanel(HWND panel);
