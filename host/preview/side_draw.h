// Drawing the preview's own parts into a canvas of 0x00RRGGBB pixels: the
// histograms with their cut-off lines, the Apply button's face, the
// progress bar. Text is the front end's: each of these leaves room for it.
#pragma once

#include <string>
#include <vector>

#include "channel_stats.h"
#include "image_pane.h"
#include "layout.h"

namespace preview {

struct Canvas {
    Argb* pixels;
    int stride;  // pixels from one row to the next
    int width, height;
};

void FillBox(const Canvas& canvas, const Box& box, Argb colour);
void FrameBox(const Canvas& canvas, const Box& box, Argb colour);

// The colour each channel's bars are drawn in.
Argb ChannelColour(const std::string& name);

// The histogram of one channel in 'box': bars scaled to the tallest bin
// (bins 0 and 255 included), the cut-off as a vertical line where values
// start becoming 255, none for a copied channel.
void DrawHistogram(const Canvas& canvas, const Box& box, const ChannelStats& channel);

// The text line under a channel's histogram, e.g.
// "red 60: cut-off 104, 41.2% to 255" (level, cut-off, share).
std::string ChannelLine(const ChannelStats& channel);

// The status line: the parameter string and each channel's cut-off, the
// scale, and what the keys do where the keyboard's focus is: on the panel
// (arrows move the slider, Tab goes on, Space presses a button or box) or
// on the view ('viewFocused': Space shows the original).
std::string StatusLine(const std::string& params, const std::vector<ChannelStats>& channels, double scale,
                       bool original, bool viewFocused = false);

// The side column's background is the display's face colour, so the panel
// sits on the same colour it paints its own background with; the button
// face is the display's light 3-D colour.
Argb SideBackground();
Argb ButtonFace();
constexpr Argb kText = 0x000000;
void DrawProgress(const Canvas& canvas, const Box& box, double done);

}  // namespace preview
