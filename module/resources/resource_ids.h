// Numbers of the module's resources and of the panel's controls, shared by
// the resource script and the module's code. Plain #defines only, so that
// the resource compiler reads this file too.
#pragma once

// Dialogs
#define IDD_PANEL 101

// Strings
#define IDS_PARAMS_FORMAT 102
#define IDS_MENU_PATH 9998
#define IDS_CATEGORY 9999
#define IDS_HELP_TITLE 30001
#define IDS_HELP_TEXT 30002

// Cursors
#define IDC_HELP_CURSOR 30000

// Controls of dialog 101
#define IDC_TITLE 30000
#define IDC_VALUE1 11300
#define IDC_SLIDER1 11301
#define IDC_VALUE2 11302
#define IDC_SLIDER2 11303
#define IDC_VALUE3 11304
#define IDC_SLIDER3 11305
#define IDC_VALUE4 11306
#define IDC_SLIDER4 11307
#define IDC_PATCH1 11310
#define IDC_PATCH2 11311
#define IDC_PATCH3 11312
#define IDC_PATCH4 11313
#define IDC_LOCK 11601
#define IDC_LABEL (-1)

// Version
#define IDV_VERSION 1
