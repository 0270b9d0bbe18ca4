// The module-wide cache of system-colour drawing objects that patch painting
// uses for its pressed look and its border.
//
// The cache is built once, from the module's start-up initialisers (before
// any entry point can run), and destroyed by an exit handler that runs when
// the module is unloaded. It is not rebuilt when system colours change.
// A handle whose creation failed stays null; drawing with it does nothing.
#pragma once

#include <windows.h>

// Eight handles, in the order they are created.
struct DrawCache {
    HBRUSH faceBrush;       // COLOR_BTNFACE
    HBRUSH shadowBrush;     // COLOR_BTNSHADOW
    HBRUSH highlightBrush;  // COLOR_BTNHIGHLIGHT
    HBRUSH checkerBrush;    // 16 x 16 monochrome checkerboard
    HPEN facePen;           // width 1, COLOR_BTNFACE
    HPEN shadowPen;         // width 1, COLOR_BTNSHADOW
    HPEN highlightPen;      // width 1, COLOR_BTNHIGHLIGHT
    HPEN framePen;          // width 1, COLOR_WINDOWFRAME
};

// The module's own cache, as built at start-up.
const DrawCache* ModuleDrawCache(void);

// Destroys what 'cache' holds, then creates the eight objects in field order.
// The checkerboard's monochrome bitmap is deleted as soon as its brush
// exists. An object that cannot be created is left null; nothing is reported.
void BuildDrawCache(DrawCache* cache);

// Deletes the eight handles and zeroes the record, but only when the face
// brush is not null: the record counts as all or nothing, and one without a
// face brush is left exactly as it is.
void DestroyDrawCache(DrawCache* cache);
