// The press state of the patch control, shared by the control, which sets it
// as a press begins, tracks and ends, and by painting, which reads it for the
// pressed look. Module-wide, so only one patch in the process can be pressed
// at a time; nothing outside this folder sees it.
#pragma once

#include <stdint.h>

// 1 while a patch holds a press and the mouse capture, else 0.
extern int32_t patchPressed;
// 1 while the pointer counts as inside the pressed patch; set to 1 when a
// press begins and left unchanged when it ends.
extern int32_t patchInside;
