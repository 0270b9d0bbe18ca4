// Geometry strings and their rectangles.
#include "region.h"

#include <algorithm>
#include <cstdint>

namespace fxhost {

namespace {

// Reads digits at 'at' into 'value' (at most 9 of them, so it fits an int).
bool ReadNumber(const std::string& text, std::size_t* at, int* value) {
    std::size_t start = *at;
    long long v = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - start < 9)
        v = v * 10 + (text[(*at)++] - '0');
    // Refuses a missing number and one with a tenth digit: "1234567890" stops after nine and fails
    // here.
    if (*at == start || (*at < text.size() && text[*at] >= '0' && text[*at] <= '9')) return false;
    *value = static_cast<int>(v);
    return true;
}

// The sign is required, and a digit must follow it, so "+-5" is refused.
bool ReadOffset(const std::string& text, std::size_t* at, int* value) {
    if (*at >= text.size() || (text[*at] != '+' && text[*at] != '-')) return false;
    const bool negative = text[(*at)++] == '-';
    if (!ReadNumber(text, at, value)) return false;
    if (negative) *value = -*value;
    return true;
}

}  // namespace

bool ParseRegion(const std::string& text, Region* region, std::string* error) {
    std::size_t at = 0;
    Region r;
    // The && order matters: 'at' is checked before text[at] is read, and ++at steps over the x
    // only once it was found.
    bool ok = ReadNumber(text, &at, &r.width) && at < text.size() && (text[at] == 'x' || text[at] == 'X') &&
              ReadNumber(text, &++at, &r.height) && r.width > 0 && r.height > 0;
    // Offsets come both or not at all: "200x100" keeps 0 and 0, "200x100+10" is refused, as is
    // anything after the second.
    if (ok && at < text.size()) ok = ReadOffset(text, &at, &r.x) && ReadOffset(text, &at, &r.y) && at == text.size();
    if (!ok) {
        *error =
            "--region \"" + text + "\" is not WxH+X+Y (width and height from 1, offsets optional, e.g. 200x100+10+20)";
        return false;
    }
    *region = r;
    return true;
}

// For x -20 and width 50 in an image 100 wide, left is 0 and right 29. With x 150 and width 10,
// left is 150 and right 99, which Empty() reports.
PixelRect ClipRegion(const Region& region, int width, int height) {
    PixelRect rect;
    // Added in 64 bits so that a large offset plus a large size cannot overflow an int.
    const int64_t right = int64_t{region.x} + region.width - 1, bottom = int64_t{region.y} + region.height - 1;
    rect.left = std::max(region.x, 0);
    rect.top = std::max(region.y, 0);
    rect.right = static_cast<int>(std::min<int64_t>(right, width - 1));
    rect.bottom = static_cast<int>(std::min<int64_t>(bottom, height - 1));
    return rect;
}

}  // namespace fxhost
