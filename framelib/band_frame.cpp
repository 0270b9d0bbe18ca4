// A frame over a caller's band of rows.
#include "kelfrm40/band_frame.h"

#include <cstddef>

namespace kelfrm {

BandFrame::BandFrame(int width, int height, FRMDATATYPE type, int top, int rows, unsigned char* bytes)
    : Frame(width, height, type), top_(top), rows_(rows), bytes_(bytes) {}

unsigned char* BandFrame::Line(int x, int y, unsigned long /*mode*/, int* count) {
    if (count == nullptr) return nullptr;
    // Rows are numbered in the whole frame: a band with top 100 and 20 rows answers only for y
    // from 100 to 119.
    if (*count <= 0 || x < 0 || x >= Width() || y < top_ || y - top_ >= rows_ || y >= Height() || bytes_ == nullptr) {
        *count = 0;
        return nullptr;
    }
    // A run past the row's end is cut, not refused: at width 100, x 90 and count 20 leave 10.
    if (*count > Width() - x) *count = Width() - x;
    const std::size_t rowBytes = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(BytesPerPixel());
    return bytes_ + rowBytes * static_cast<std::size_t>(y - top_) + static_cast<std::size_t>(x) * BytesPerPixel();
}

}  // namespace kelfrm
