// The settings phase: FXBeginParms, FXGetParms, FXEndParms, DlgProc and the
// panel's dialog class.
#include "plugin/settings_phase.h"

#include <string.h>

#include "dialog/dialog_controller.h"
#include "dialog/panel_state.h"
#include "patch/patch_control.h"
#include "records/fx_exports.h"
#include "support/module_instance.h"
#include "plugin/panel_template.h"
#include "plugin/threshold_params.h"
#include "resources/resource_ids.h"
#include "support/memory_block.h"

static const char kDialogClass[] = "fxdialog";
// The system dialog class, "#32770".
#define SYSTEM_DIALOG_CLASS MAKEINTATOM(0x8002)

// Set once the first panel creation has repeated the dialog class's
// registration; from then on FXEndParms unregisters the class.
static int g_dialogClassMarked;
// The parameters that the latest FXBeginParms allocated, so that a second
// FXBeginParms on the same record frees them instead of losing them.
static ThresholdParams* g_lastParams;

ATOM RegisterPanelDialogClass(void) {
    WNDCLASSA dialogClass;
    if (!GetClassInfoA(0, SYSTEM_DIALOG_CLASS, &dialogClass)) return 0;
    dialogClass.lpszClassName = kDialogClass;
    dialogClass.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    dialogClass.hInstance = ModuleInstance();
    return RegisterClassA(&dialogClass);
}

void UnregisterPanelDialogClass(void) { UnregisterClassA(kDialogClass, ModuleInstance()); }

// Creates the panel from the template with the record's font, shows it and
// puts it at the top of its siblings. Returns 1 when the panel exists.
static int CreatePanel(ParmsRecord* record) {
    if (!g_dialogClassMarked) {
        // Fails harmlessly while the class still exists from process attach.
        RegisterPanelDialogClass();
        g_dialogClassMarked = 1;
    }
    // The host's face field holds 32 bytes; nothing beyond it is read.
    char face[sizeof record->fontFace + 1];
    memcpy(face, record->fontFace, sizeof record->fontFace);
    face[sizeof record->fontFace] = 0;
    HGLOBAL panelTemplate = LoadPanelTemplate(IDD_PANEL, face, record->fontSize);
    if (!panelTemplate) return 0;
    LPCDLGTEMPLATEA locked = (LPCDLGTEMPLATEA)GlobalLock(panelTemplate);
    if (locked)
        SetSettingsPanel(CreateDialogIndirectParamA(ModuleInstance(), locked, record->parentWindow, DlgProc, 0));
    HWND panel = SettingsPanel();
    if (panel) SetWindowPos(panel, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    GlobalUnlock(panelTemplate);
    GlobalFree(panelTemplate);
    return panel ? 1 : 0;
}

FX_EXPORT int FX_CALL FXBeginParms(ParmsRecord* record, const char* parameters) {
    if (!record) return 0;
    SetCurrentParmsRecord(record);
    if (record->params && record->params == g_lastParams) MemoryBlockFree(record->params);
    ThresholdParams* params = ParseThresholdParams(parameters, 0);
    record->params = params;
    g_lastParams = params;
    // The panel reads and writes the record: without one it is not shown.
    if (!params) return 0;
    if (!PatchRegisterClass(ModuleInstance(), 0)) return 0;
    return CreatePanel(record);
}

FX_EXPORT char* FX_CALL FXGetParms(ParmsRecord* record) {
    if (!record || !record->params) return 0;
    return FormatThresholdParams(record->params);
}

FX_EXPORT int FX_CALL FXEndParms(ParmsRecord* record) {
    // The host may have destroyed the panel with its own window already.
    HWND panel = SettingsPanel();
    if (panel && IsWindow(panel)) DestroyWindow(panel);
    SetSettingsPanel(0);
    if (g_dialogClassMarked) UnregisterPanelDialogClass();
    if (record) {
        if (record->params == g_lastParams) g_lastParams = 0;
        MemoryBlockFree(record->params);
        record->params = 0;
    }
    PatchUnregisterClass(ModuleInstance());
    return 1;
}

FX_EXPORT INT_PTR CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelDialogProc(dialog, message, wParam, lParam);
}
