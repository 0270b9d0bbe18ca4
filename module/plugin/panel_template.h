// The settings panel's dialog template, adjusted to the host's font.
//
// The stored template names a placeholder font; the host decides the
// panel's font, so the template is copied and its font replaced before the
// panel is created from it.
#pragma once

#include <windows.h>

// Copies dialog resource 'resourceId' of the module into zero-filled global
// memory, replaces its font with 'face' at 'pointSize' points (on a
// double-byte system with the fixed face at 9 points instead), moves the
// items to follow the new font, and sets WS_SYSMENU, DS_CONTEXTHELP and
// DS_SETFONT in its style. A face of 32 characters or more is cut to its
// first 31 characters; a null face counts as empty. Returns the unlocked
// block, which the caller locks for dialog creation and frees; null when
// the resource cannot be found, loaded or walked, or the memory cannot be
// allocated.
HGLOBAL LoadPanelTemplate(int resourceId, const char* face, WORD pointSize);
