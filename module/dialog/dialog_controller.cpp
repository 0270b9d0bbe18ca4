// The settings panel's dialog procedure and its handlers.
#include "dialog/dialog_controller.h"

#include "patch/patch_control.h"
#include "dialog/slider.h"
#include "support/module_instance.h"
#include "dialog/panel_state.h"
#include "records/fx_records.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"

// Buffers of the help box, terminator included.
static const int kHelpTitleSize = 1024;
static const int kHelpTextSize = 4096;
// ShowHelp adds these offsets to whatever control id it is given, so a control with help needs the
// two ids after its own reserved for its strings.
static const int kHelpTitleOffset = 1;  // string id = control id + 1
static const int kHelpTextOffset = 2;   // string id = control id + 2
static_assert(IDC_TITLE + kHelpTitleOffset == IDS_HELP_TITLE && IDC_TITLE + kHelpTextOffset == IDS_HELP_TEXT,
              "the title button's help strings follow its id");
// MB_TASKMODAL keeps the box modal to the thread's windows even when ShowHelp finds no owner and
// passes null.
static const UINT kHelpBoxFlags = MB_ICONINFORMATION | MB_TASKMODAL;

static const int kSliderMinimum = 0;
static const int kSliderMaximum = 100;
static const WCHAR kPercentSuffix[] = {'%', 0};

// A patch and the colour of its channel.
struct PatchColour {
    int patch;
    BYTE red, green, blue;
};

// What a data type changes in the template's layout, each list in call order.
struct PanelLayout {
    // Disabling and hiding are independent lists: grey disables the lock box but leaves it
    // visible, and hides rows 2 and 3 without disabling them.
    const int* disabled;
    int disabledCount;
    const int* hidden;
    int hiddenCount;
    const PatchColour* colours;
    int colourCount;
};

static const int kGreyDisabled[] = {IDC_LOCK, IDC_SLIDER4, IDC_VALUE4};
static const int kGreyHidden[] = {IDC_SLIDER2, IDC_VALUE2,  IDC_PATCH2, IDC_SLIDER3, IDC_VALUE3,
                                  IDC_PATCH3,  IDC_SLIDER4, IDC_VALUE4, IDC_PATCH4};
static const PatchColour kGreyColours[] = {{IDC_PATCH1, 128, 128, 128}};

static const int kRgbDisabled[] = {IDC_SLIDER4, IDC_VALUE4};
static const int kRgbHidden[] = {IDC_SLIDER4, IDC_VALUE4, IDC_PATCH4};
static const PatchColour kRgbColours[] = {{IDC_PATCH1, 255, 0, 0}, {IDC_PATCH2, 0, 255, 0}, {IDC_PATCH3, 0, 0, 255}};

static const PatchColour kCmykColours[] = {
    {IDC_PATCH1, 0, 255, 255}, {IDC_PATCH2, 255, 0, 255}, {IDC_PATCH3, 255, 255, 0}, {IDC_PATCH4, 0, 0, 0}};

// Works on true arrays only; given a pointer it would divide the pointer's size and yield a wrong
// count.
#define FX_COUNT(list) ((int)(sizeof(list) / sizeof((list)[0])))

static const PanelLayout kGreyLayout = {kGreyDisabled, FX_COUNT(kGreyDisabled), kGreyHidden, FX_COUNT(kGreyHidden),
                                        kGreyColours,  FX_COUNT(kGreyColours)};
static const PanelLayout kRgbLayout = {kRgbDisabled, FX_COUNT(kRgbDisabled), kRgbHidden, FX_COUNT(kRgbHidden),
                                       kRgbColours,  FX_COUNT(kRgbColours)};
// CMYK uses all four rows, so nothing is disabled or hidden; the zero counts keep ApplyLayout from
// touching the null lists.
static const PanelLayout kCmykLayout = {0, 0, 0, 0, kCmykColours, FX_COUNT(kCmykColours)};

// The layout of a data type; null for a type that keeps the template's.
static const PanelLayout* LayoutOf(int32_t dataType) {
    if (dataType == FRM_DATATYPE_GREY || dataType == FRM_DATATYPE_GREY_ALT) return &kGreyLayout;
    if (dataType == FRM_DATATYPE_RGB) return &kRgbLayout;
    if (dataType == FRM_DATATYPE_CMYK) return &kCmykLayout;
    return 0;
}

// The settings phase's parameters; null when there are none.
static ThresholdParams* PanelParams(void) {
    ParmsRecord* record = CurrentParmsRecord();
    return record ? record->params : 0;
}

// Level 'row' (0 to 3) of the record, addressed by name: the record stores
// its levels in the order 1, 3, 2, 4.
static int32_t* LevelOf(ThresholdParams* params, int row) {
    // The result points into the live record, so a store through it takes effect at once. Any row
    // outside 0 to 2 lands on level 4, so callers keep to 0 to 3.
    switch (row) {
    case 0: return &params->level1;
    case 1: return &params->level2;
    case 2: return &params->level3;
    default: return &params->level4;
    }
}

// The row of slider 'id', or -1.
static int RowOfSlider(int id) {
    for (int row = 0; row < kPanelRowCount; ++row)
        if (kPanelRows[row].slider == id) return row;
    return -1;
}

void SetLevels(HWND dialog, int f1, int f2, int f3, int f4, int value) {
    ThresholdParams* params = PanelParams();
    if (!params) return;
    // Flags in row order, so that one loop can pair each with its level, slider and value text.
    // The value is stored as given, with no range check here.
    const int flags[kPanelRowCount] = {f1, f2, f3, f4};
    for (int row = 0; row < kPanelRowCount; ++row) {
        if (!flags[row]) continue;
        *LevelOf(params, row) = value;
        SliderSetPos(dialog, kPanelRows[row].slider, value);
        SetValueText(dialog, kPanelRows[row].value, value, kPercentSuffix);
    }
}

void SetPatchColor(HWND dialog, int id, BYTE red, BYTE green, BYTE blue) {
    HWND patch = GetDlgItem(dialog, id);
    if (patch) PatchSetColor(patch, red, green, blue);
}

// Only disables, hides and colours, never the reverse, so it relies on controls still being in the
// template's state, as they are at WM_INITDIALOG.
static void ApplyLayout(HWND dialog, const PanelLayout* layout) {
    for (int i = 0; i < layout->disabledCount; ++i) EnableControl(dialog, layout->disabled[i], 0);
    for (int i = 0; i < layout->hiddenCount; ++i) {
        HWND control = GetDlgItem(dialog, layout->hidden[i]);
        if (control) ShowWindow(control, SW_HIDE);
    }
    for (int i = 0; i < layout->colourCount; ++i) {
        const PatchColour* c = &layout->colours[i];
        SetPatchColor(dialog, c->patch, c->red, c->green, c->blue);
    }
}

void InitPanel(HWND dialog) {
    ParmsRecord* record = CurrentParmsRecord();
    if (!record) return;
    ThresholdParams* params = record->params;
    if (params) {
        for (int row = 0; row < kPanelRowCount; ++row) {
            SliderInit(dialog, kPanelRows[row].slider, 0, kSliderMinimum, kSliderMaximum);
            // The slider has its range by now, so it can take the stored level. Exactly one flag
            // is 1 in each pass; the level is written back to itself, and the slider and text
            // follow it.
            SetLevels(dialog, row == 0, row == 1, row == 2, row == 3, *LevelOf(params, row));
        }
        CheckDlgButton(dialog, IDC_LOCK, (UINT)params->locked);
    }
    // Outside the parameter test, so a record without parameters still gets the layout of its data
    // type.
    const PanelLayout* layout = LayoutOf((int32_t)record->dataType);
    if (layout) ApplyLayout(dialog, layout);
}

// A slider moved: its level takes the position, and so does every level while locked.
static void OnSliderMoved(HWND dialog, int row) {
    ThresholdParams* params = PanelParams();
    if (!params) return;
    int32_t level = SliderGetPos(dialog, kPanelRows[row].slider);
    *LevelOf(params, row) = level;
    int locked = params->locked;
    // The moved row's flag is always 1 and the others repeat the lock. With row 1 moved to 40, the
    // flags are 0, 1, 0, 0 unlocked, and 1, 1, 1, 1 when the lock is 1, which sets all four levels
    // to 40.
    SetLevels(dialog, row == 0 ? 1 : locked, row == 1 ? 1 : locked, row == 2 ? 1 : locked, row == 3 ? 1 : locked,
              level);
}

// The lock box toggles the lock; locking copies level 1 into every level.
static void OnLockClicked(HWND dialog) {
    ThresholdParams* params = PanelParams();
    if (!params) return;
    // The record decides, not the box: any nonzero lock becomes 0, and the box is then set to
    // match.
    params->locked = params->locked == 0 ? 1 : 0;
    CheckDlgButton(dialog, IDC_LOCK, (UINT)params->locked);
    // Unlocking skips this, so the levels stay as they were and can part again from there.
    if (params->locked == 1) SetLevels(dialog, 1, 1, 1, 1, params->level1);
}

void OnCommand(HWND dialog, int id, HWND control, int code) {
    (void)control;
    (void)code;
    // Sliders are looked up first, whatever the notification code; ids that match no slider, lock
    // box or title button fall through without effect.
    int row = RowOfSlider(id);
    if (row >= 0) {
        OnSliderMoved(dialog, row);
    } else if (id == IDC_LOCK) {
        OnLockClicked(dialog);
    } else if (id == IDC_TITLE) {
        ShowHelp(dialog, IDC_TITLE);
    }
}

int ShowHelp(HWND dialog, int id) {
    char title[kHelpTitleSize];
    char text[kHelpTextSize];
    // LoadStringA returns 0 for a missing string, and the buffer is uninitialised, so it is
    // terminated by hand before the message box reads it.
    if (LoadStringA(ModuleInstance(), (UINT)(id + kHelpTitleOffset), title, kHelpTitleSize) <= 0) title[0] = 0;
    if (LoadStringA(ModuleInstance(), (UINT)(id + kHelpTextOffset), text, kHelpTextSize) <= 0) text[0] = 0;
    // Taken before the box opens, because the box moves the focus to itself.
    HWND focus = GetFocus();
    MessageBoxA(GetParent(GetParent(dialog)), text, title, kHelpBoxFlags);
    SetFocus(focus);
    return 1;
}

BOOL OnSetCursor(HWND dialog, HWND window) {
    // The null test comes first so that no control id is asked of a null window.
    if (!window || GetDlgCtrlID(window) != IDC_TITLE) return FALSE;
    HCURSOR cursor = LoadCursorA(ModuleInstance(), MAKEINTRESOURCEA(IDC_HELP_CURSOR));
    if (!cursor) return FALSE;
    SetCursor(cursor);
    // The pointer-sized form of SetWindowLongA(dialog, DWL_MSGRESULT, TRUE).
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

INT_PTR CALLBACK PanelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // FALSE tells the system not to set the default keyboard focus.
    case WM_INITDIALOG: InitPanel(dialog); return FALSE;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), (HWND)lParam, HIWORD(wParam)); return TRUE;
    // TRUE ends the handling here, so the default dialog procedure does not erase the background.
    case WM_ERASEBKGND: return TRUE;
    case WM_SETCURSOR: return OnSetCursor(dialog, (HWND)wParam);
    case WM_DRAWITEM: return TRUE;
    case WM_MEASUREITEM: return TRUE;
    // Both scroll directions take the same path: lParam is the scrolling control, the low word the
    // scroll request and the high word the position. FALSE leaves default processing on.
    case WM_HSCROLL: ForwardSliderScroll(dialog, (HWND)lParam, LOWORD(wParam), HIWORD(wParam)); return FALSE;
    case WM_VSCROLL: ForwardSliderScroll(dialog, (HWND)lParam, LOWORD(wParam), HIWORD(wParam)); return FALSE;
    }
    return FALSE;
}
