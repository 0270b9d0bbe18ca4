// --region WxH+X+Y: the rectangle of an image the effect is given.
//
// W and H are at least 1; the offsets are optional (0) and may be negative,
// as in the geometry strings image tools take. The part of the rectangle
// inside the image is what the module works on; the rest of the image is
// copied unchanged.
#pragma once

#include <string>

namespace fxhost {

struct Region {
    int width = 0, height = 0;
    int x = 0, y = 0;
};

// Inclusive pixel bounds inside an image.
struct PixelRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left || bottom < top; }
    bool Contains(int px, int py) const { return px >= left && px <= right && py >= top && py <= bottom; }
};

// Parses 'text'. False with the reason, quoting 'text', in 'error'.
bool ParseRegion(const std::string& text, Region* region, std::string* error);

// The part of 'region' inside an image of width x height pixels; empty when
// it lies wholly outside.
PixelRect ClipRegion(const Region& region, int width, int height);

}  // namespace fxhost
