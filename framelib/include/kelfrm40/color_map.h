// The library's colour map (palette), as a type information refers to it.
#pragma once

#include "kelfrm40/frame_library.h"

#define FRM_COLORMAP_MAX 256

struct _frmcolormap {
    int count;                       // entries in use, 0 to FRM_COLORMAP_MAX
    _rgb entries[FRM_COLORMAP_MAX];  // blue, green, red each
};
