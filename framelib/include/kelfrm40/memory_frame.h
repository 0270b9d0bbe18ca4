// A frame held whole in memory.
//
// Rows are 'stride' bytes apart; a stride larger than the pixels leaves
// bytes after each row that BuildLine never hands out (tests put guard bytes
// there). Reading and writing go to the same bytes, so a written row is the
// frame's at once.
#pragma once

#include <cstddef>
#include <vector>

#include "kelfrm40/frame.h"

namespace kelfrm {

class KELFRM_API MemoryFrame : public Frame {
public:
    // A zero-filled frame. A negative width or height counts as 0; a stride
    // below width * BytesPerPixel (0 included) becomes exactly that.
    MemoryFrame(int width, int height, FRMDATATYPE type, int stride = 0);

    // Row y from column x, with *count cut to the pixels left in the row.
    // Null with *count 0 when y or x lies outside the frame, or when fewer
    // than one pixel is asked for.
    unsigned char* Line(int x, int y, unsigned long mode, int* count) override;

    int Stride() const { return stride_; }
    // The first byte of row y, guard bytes after it included; null outside.
    unsigned char* Row(int y);
    const unsigned char* Row(int y) const;
    // Every byte of the frame: Height() rows of Stride() bytes.
    std::vector<unsigned char>& Bytes() { return bytes_; }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

private:
    int stride_;
    std::vector<unsigned char> bytes_;
};

}  // namespace kelfrm
