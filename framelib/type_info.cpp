// Type information and colour maps.
#include <cstring>

#include "kelfrm40/color_map.h"
#include "kelfrm40/frame.h"

KELFRM_API FRMTYPEINFO::FRMTYPEINFO(FRMTYPEINFO& other) { std::memcpy(this, &other, sizeof *this); }

// Returns 'info', or null for a null record.
KELFRM_API FRMTYPEINFO* FrameSetTypeInfo(FRMTYPEINFO* info, FRMDATATYPE type, _frmcolormap* map) {
    if (!info) return nullptr;
    // A plain record of the library's own: every field, padding included, starts at 0.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    info->dataType = type;
    info->bytesPerPixel = kelfrm::BytesPerPixel(type);
    info->colorMap = map;
    return info;
}

// Copies 'b' over 'a', its count held to the map's room; null on either side does nothing.
KELFRM_API void FrameCopyColorMap(_frmcolormap* a, _frmcolormap* b) {
    if (!a || !b || a == b) return;
    int count = b->count < 0 ? 0 : (b->count > FRM_COLORMAP_MAX ? FRM_COLORMAP_MAX : b->count);
    a->count = count;
    std::memcpy(a->entries, b->entries, sizeof a->entries);
}
