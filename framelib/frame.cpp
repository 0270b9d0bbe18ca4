// CFrame's one entry point and the base of every frame of this library.
#include "kelfrm40/frame.h"

namespace kelfrm {

int BytesPerPixel(FRMDATATYPE type) {
    switch (type) {
    case FRM_DATATYPE_RGB: return 3;
    case FRM_DATATYPE_CMYK: return 4;
    default: return 1;
    }
}

Frame::Frame(int width, int height, FRMDATATYPE type) : width_(width), height_(height), type_(type) {}

Frame::~Frame() = default;

}  // namespace kelfrm

KELFRM_API unsigned char* CFrame::BuildLine(int x, int y, unsigned long mode, int* count) {
    return static_cast<kelfrm::Frame*>(this)->Line(x, y, mode, count);
}
