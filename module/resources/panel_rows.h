// The panel's four rows, row 1 first: the slider of one level, the text
// beside it that shows the level as a percentage and the patch that shows
// the level's channel. The dialog's controller, the host's settings command
// and the tests find a row's controls here and nowhere else.
#pragma once

#include "resources/resource_ids.h"

struct PanelRow {
    int slider;
    int value;
    int patch;
};

inline constexpr int kPanelRowCount = 4;

inline constexpr PanelRow kPanelRows[kPanelRowCount] = {
    {IDC_SLIDER1, IDC_VALUE1, IDC_PATCH1},
    {IDC_SLIDER2, IDC_VALUE2, IDC_PATCH2},
    {IDC_SLIDER3, IDC_VALUE3, IDC_PATCH3},
    {IDC_SLIDER4, IDC_VALUE4, IDC_PATCH4},
};
