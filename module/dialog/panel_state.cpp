// The settings phase's current record and panel.
#include "dialog/panel_state.h"

static ParmsRecord* g_currentRecord;
static HWND g_panel;

ParmsRecord* CurrentParmsRecord(void) { return g_currentRecord; }

void SetCurrentParmsRecord(ParmsRecord* record) { g_currentRecord = record; }

HWND SettingsPanel(void) { return g_panel; }

void SetSettingsPanel(HWND panel) { g_panel = panel; }
