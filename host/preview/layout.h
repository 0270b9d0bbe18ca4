// Where the parts of the preview window go. The panel sits at the top left,
// the histograms below it, then the Apply button; the image takes the rest
// of the width; the status line runs along the bottom.
#pragma once

#include <string>

namespace preview {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct Layout {
    int width = 0, height = 0;  // the whole window
    Box panel, histograms, apply, status, image;
    int channels = 1;
    // The box of channel i's histogram (bars only; its text line lies below).
    Box Histogram(int i) const;
};

constexpr int kHistogramWidth = 256;
constexpr int kHistogramHeight = 48;
constexpr int kHistogramTextHeight = 18;
constexpr int kHistogramGap = 6;
constexpr int kStatusHeight = 24;
constexpr int kApplyHeight = 28;
constexpr int kMargin = 8;

// The layout for a window of width x height holding a panel of that size
// and 'channels' histograms. The window grows when the left column does not
// fit in it.
Layout MakeLayout(int width, int height, int panelWidth, int panelHeight, int channels);

}  // namespace preview
