/*
 * Paints the side column's parts into a caller's pixel buffer and builds its text lines as
 * strings, which the caller has to draw. The frames, histogram bars, cut-off line and progress bar
 * all go through FillBox, which clips, so no other function writes pixels. Nothing is kept between
 * calls. Within a function the order of fills matters, since a later one covers an earlier one.
 */
#include "side_draw.h"

#include <algorithm>
#include <cstdio>

#include <windows.h>

namespace preview {

namespace {

// A system colour (0x00BBGGRR) as a canvas pixel (0x00RRGGBB).
Argb SystemColour(int index) {
    // GetSysColor keeps red in the low byte, so the outer bytes swap: 0x00C08040 becomes
    // 0x004080C0.
    const DWORD c = GetSysColor(index);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

Argb SideBackground() { return SystemColour(COLOR_BTNFACE); }

Argb ButtonFace() { return SystemColour(COLOR_3DLIGHT); }

void FillBox(const Canvas& c, const Box& box, Argb colour) {
    // The right and bottom edges are exclusive. A box at x = -5 with width 10 fills columns 0 to
    // 4, and one wholly outside or without size fills nothing.
    const int x0 = std::max(box.x, 0), x1 = std::min(box.x + box.width, c.width);
    const int y0 = std::max(box.y, 0), y1 = std::min(box.y + box.height, c.height);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) std::fill(c.pixels + y * c.stride + x0, c.pixels + y * c.stride + x1, colour);
}

void FrameBox(const Canvas& c, const Box& box, Argb colour) {
    FillBox(c, Box{box.x, box.y, box.width, 1}, colour);
    FillBox(c, Box{box.x, box.y + box.height - 1, box.width, 1}, colour);
    FillBox(c, Box{box.x, box.y, 1, box.height}, colour);
    FillBox(c, Box{box.x + box.width - 1, box.y, 1, box.height}, colour);
}

Argb ChannelColour(const std::string& name) {
    if (name == "red") return 0xC03030;
    if (name == "green") return 0x30A030;
    if (name == "blue") return 0x3050C0;
    if (name == "cyan") return 0x20A0B0;
    if (name == "magenta") return 0xB030A0;
    if (name == "yellow") return 0xB0A020;
    return 0x404040;
}

void DrawHistogram(const Canvas& c, const Box& box, const ChannelStats& channel) {
    FillBox(c, box, 0xFFFFFF);
    // Starting at 1 keeps the division below valid for a histogram of zeros.
    uint64_t tallest = 1;
    for (uint64_t count : channel.histogram) tallest = std::max(tallest, count);
    const Argb bar = ChannelColour(channel.name);
    for (int value = 0; value < 256 && value < box.width; ++value) {
        // Rounds down: with the tallest bin at 1000 and a box 50 high, a count of 30 gives 1 pixel
        // and a count of 10 none.
        const int height = static_cast<int>(static_cast<double>(channel.histogram[value]) * box.height / tallest);
        FillBox(c, Box{box.x + value, box.y + box.height - height, 1, height}, bar);
    }
    if (channel.cutOff >= 0) {
        // In a box narrower than 256 a high cut-off moves to the last column and stays visible.
        const int at = std::min(channel.cutOff, box.width - 1);
        FillBox(c, Box{box.x + at, box.y, 1, box.height}, 0xFF0000);
    }
    // The frame lies one pixel outside the box so that it hides no bin; the layout must leave that
    // margin.
    FrameBox(c, Box{box.x - 1, box.y - 1, box.width + 2, box.height + 2}, 0x808080);
}

std::string ChannelLine(const ChannelStats& channel) {
    char line[128];
    if (channel.cutOff < 0)
        std::snprintf(line, sizeof line, "%s %d: copied, %.1f%% are 255", channel.name.c_str(), channel.level,
                      channel.share * 100);
    else
        std::snprintf(line, sizeof line, "%s %d: cut-off %d, %.1f%% to 255", channel.name.c_str(), channel.level,
                      channel.cutOff, channel.share * 100);
    return line;
}

std::string StatusLine(const std::string& params, const std::vector<ChannelStats>& channels, double scale,
                       bool original, bool viewFocused) {
    std::string line = "\"" + params + "\"  cut-offs";
    for (const ChannelStats& c : channels) {
        line += " " + c.name + " ";
        line += c.cutOff < 0 ? std::string("copy") : std::to_string(c.cutOff);
    }
    char zoom[48];
    std::snprintf(zoom, sizeof zoom, "  |  %s%.0f%%", scale >= 1.0 ? "1:1 " : "", scale * 100);
    line += zoom;
    line += original      ? "  |  original"
            : viewFocused ? "  |  Space original, wheel zoom, drag pan; Enter apply, Esc cancel"
                          : "  |  arrows move the slider, Tab next, Space press; click the image for Space original; "
                            "Enter apply, Esc cancel";
    return line;
}

void DrawProgress(const Canvas& c, const Box& box, double done) {
    FillBox(c, box, 0xFFFFFF);
    // Clamping keeps the bar inside its box: at 0.25 a box 200 wide fills 50 pixels.
    FillBox(c, Box{box.x, box.y, static_cast<int>(box.width * std::clamp(done, 0.0, 1.0)), box.height}, 0x3070D0);
    FrameBox(c, box, 0x808080);
}

}  // namespace preview
