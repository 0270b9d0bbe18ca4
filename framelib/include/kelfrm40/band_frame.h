// A frame over a band of an image's rows held by the caller.
//
// The frame has the whole image's size, but only rows top..top+rows-1 are
// there: they are the caller's bytes, one row after another, and any other
// row is unavailable (count 0). Several runs of a module, each over its own
// band frames with the band as its working rectangle, make one image on
// several threads at once. Reading and writing go to the same bytes, so one
// band can be both a run's source and its destination.
#pragma once

#include "kelfrm40/frame.h"

namespace kelfrm {

class KELFRM_API BandFrame : public Frame {
public:
    BandFrame(int width, int height, FRMDATATYPE type, int top, int rows, unsigned char* bytes);

    unsigned char* Line(int x, int y, unsigned long mode, int* count) override;

private:
    int top_;
    int rows_;
    unsigned char* bytes_;
};

}  // namespace kelfrm
