// The frame library's own view of a frame.
//
// A module sees only CFrame and its BuildLine (kelfrm40/frame_library.h). Inside
// the library every frame is a kelfrm::Frame: CFrame::BuildLine forwards to
// Line, which each kind of frame (in memory, over a file) provides.
#pragma once

#include <cstddef>

#include "kelfrm40/frame_library.h"

#if defined(_WIN32)
#define KELFRM_API __declspec(dllexport)
#else
#define KELFRM_API __attribute__((visibility("default")))
#endif

namespace kelfrm {

// Bytes per pixel of a data type: 1 for 0 and 1, 3 for 3, 4 for 4, and 1 for
// every other type (type 2 is stored one byte a pixel but no effect handles it).
KELFRM_API int BytesPerPixel(FRMDATATYPE type);

class KELFRM_API Frame : public CFrame {
public:
    Frame(int width, int height, FRMDATATYPE type);
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    FRMDATATYPE Type() const { return type_; }
    int BytesPerPixel() const { return kelfrm::BytesPerPixel(type_); }

    // What BuildLine does for this frame (see kelfrm40/frame_library.h).
    virtual unsigned char* Line(int x, int y, unsigned long mode, int* count) = 0;

    // Takes over the last written row and ends the frame's work. Returns
    // false when a row could not be stored; safe to call twice.
    virtual bool Close() { return true; }

private:
    int width_;
    int height_;
    FRMDATATYPE type_;
};

}  // namespace kelfrm
