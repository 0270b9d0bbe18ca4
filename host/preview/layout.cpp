/*
 * Computes the boxes of the preview window from the panel's size and the channel count. The left
 * column's width and stacked heights come first, the window grows to hold them, and the image gets
 * what remains. Histogram repeats the spacing used for the column's height, so the two must change
 * together.
 */
#include "layout.h"

#include <algorithm>

namespace preview {

Box Layout::Histogram(int i) const {
    // 48 + 18 + 6 = 72 pixels from one histogram to the next.
    const int step = kHistogramHeight + kHistogramTextHeight + kHistogramGap;
    return Box{histograms.x + kMargin, histograms.y + kHistogramGap + i * step, kHistogramWidth, kHistogramHeight};
}

Layout MakeLayout(int width, int height, int panelWidth, int panelHeight, int channels) {
    Layout l;
    l.channels = channels;
    const int column = std::max(panelWidth, kHistogramWidth + 2 * kMargin);
    const int histogramsHeight = kHistogramGap + channels * (kHistogramHeight + kHistogramTextHeight + kHistogramGap);
    const int columnHeight = panelHeight + histogramsHeight + kApplyHeight + 2 * kMargin;
    l.width = std::max(width, column + 64);
    l.height = std::max(height, columnHeight + kStatusHeight);
    l.panel = Box{0, 0, panelWidth, panelHeight};
    l.histograms = Box{0, panelHeight, column, histogramsHeight};
    l.apply = Box{kMargin, panelHeight + histogramsHeight + kMargin, column - 2 * kMargin, kApplyHeight};
    l.status = Box{0, l.height - kStatusHeight, l.width, kStatusHeight};
    l.image = Box{column, 0, l.width - column, l.height - kStatusHeight};
    return l;
}

}  // namespace preview
