// Frames over in-memory images.
#include "kelfrm40/memory_frame.h"

namespace kelfrm {

static int AtLeastZero(int value) { return value < 0 ? 0 : value; }

// Sizes are clamped before they reach the base, so Width() and Height() are never negative and the
// casts to size_t below cannot wrap.
MemoryFrame::MemoryFrame(int width, int height, FRMDATATYPE type, int stride)
    : Frame(AtLeastZero(width), AtLeastZero(height), type) {
    int rowBytes = Width() * BytesPerPixel();
    // Five RGB pixels need 15 bytes: stride 0 becomes 15, stride 16 stays and leaves one guard
    // byte.
    stride_ = stride < rowBytes ? rowBytes : stride;
    bytes_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(Height()), 0);
}

unsigned char* MemoryFrame::Row(int y) {
    if (y < 0 || y >= Height()) return nullptr;
    return bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
}

const unsigned char* MemoryFrame::Row(int y) const { return const_cast<MemoryFrame*>(this)->Row(y); }

unsigned char* MemoryFrame::Line(int x, int y, unsigned long mode, int* count) {
    (void)mode;
    if (!count) return nullptr;
    // Saved before *count is cleared, so every refusal below reports 0 pixels.
    int wanted = *count;
    *count = 0;
    if (x < 0 || x >= Width() || y < 0 || y >= Height() || wanted <= 0) return nullptr;
    // With width 10, x 7 and 5 wanted, 3 are provided.
    int available = Width() - x;
    *count = wanted < available ? wanted : available;
    return Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel());
}

}  // namespace kelfrm
