// Frames over image files, read and written one row at a time.
//
// A run over an image of any height holds only one row per frame in memory:
// a SourceFileFrame pulls rows top to bottom from a RowReader, and a
// DestinationFileFrame hands rows top to bottom to a RowWriter. The frames
// know nothing of file formats; the codecs implement the two interfaces.
//
// Rows are asked for top to bottom. A row above the one last asked for is no
// longer available (count 0). A written row is taken over when a later row is
// asked for or when the frame is closed.
#pragma once

#include <cstddef>
#include <vector>

#include "kelfrm40/frame.h"

namespace kelfrm {

// Produces an image's rows in order, each in the frame's pixel layout
// (width * BytesPerPixel bytes).
class KELFRM_API RowReader {
public:
    virtual ~RowReader();
    // Fills 'row' with the next row. Returns false when it cannot be read.
    virtual bool ReadRow(unsigned char* row) = 0;
};

// Takes an image's rows in order, each in the frame's pixel layout.
class KELFRM_API RowWriter {
public:
    virtual ~RowWriter();
    // Stores 'row' as the next row. Returns false when it cannot be stored.
    virtual bool WriteRow(const unsigned char* row) = 0;
};

// What a frame holds in memory now and at most so far, in bytes.
struct FrameMemory {
    std::size_t held = 0;
    std::size_t peak = 0;
};

// A read-only frame: BuildLine returns the row read from the reader. A failed
// read makes that row and every later one unavailable (count 0), and Failed()
// tells the host that the image was not read whole.
class KELFRM_API SourceFileFrame : public Frame {
public:
    SourceFileFrame(RowReader& reader, int width, int height, FRMDATATYPE type);

    unsigned char* Line(int x, int y, unsigned long mode, int* count) override;
    bool Failed() const { return failed_; }
    FrameMemory Memory() const { return memory_; }

private:
    RowReader& reader_;
    std::vector<unsigned char> row_;
    int current_ = -1;  // the row held in row_, -1 before the first read
    bool failed_ = false;
    FrameMemory memory_;
};

// A write-only frame: BuildLine returns a zero-filled row that the caller
// fills; it goes to the writer when a later row is asked for or on Close.
// Rows never asked for are written as zeros, so the writer always receives
// every row of the image, in order, once Close succeeds.
class KELFRM_API DestinationFileFrame : public Frame {
public:
    DestinationFileFrame(RowWriter& writer, int width, int height, FRMDATATYPE type);
    ~DestinationFileFrame() override;

    unsigned char* Line(int x, int y, unsigned long mode, int* count) override;
    // Writes the pending row and zero rows up to the image's height. Returns
    // false when any row could not be written; safe to call twice.
    bool Close() override;
    bool Failed() const { return failed_; }
    FrameMemory Memory() const { return memory_; }

private:
    bool EmitPending();
    bool EmitUpTo(int y);

    RowWriter& writer_;
    std::vector<unsigned char> row_;
    int next_ = 0;          // the first row not yet handed to the writer
    bool holding_ = false;  // row_ holds row next_, handed out but not written
    bool failed_ = false;
    bool closed_ = false;
    FrameMemory memory_;
};

}  // namespace kelfrm
