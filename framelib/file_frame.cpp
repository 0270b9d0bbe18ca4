// Frames over image files: one row buffer each, rows strictly top to bottom.
#include "kelfrm40/file_frame.h"

#include <algorithm>

namespace kelfrm {

namespace {

std::size_t RowBytes(const Frame& frame) {
    return static_cast<std::size_t>(frame.Width()) * static_cast<std::size_t>(frame.BytesPerPixel());
}

// The part of a row that a request covers: false when it is not inside the row.
bool CoversRow(const Frame& frame, int x, int y, const int* count) {
    if (count == nullptr || *count <= 0) return false;
    if (x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height()) return false;
    // A run past the row's end is refused, not cut: at width 100, x 90 allows at most 10 pixels.
    return *count <= frame.Width() - x;
}

void Account(FrameMemory& memory, std::size_t bytes) {
    memory.held = bytes;
    memory.peak = std::max(memory.peak, bytes);
}

}  // namespace

RowReader::~RowReader() = default;
RowWriter::~RowWriter() = default;

SourceFileFrame::SourceFileFrame(RowReader& reader, int width, int height, FRMDATATYPE type)
    : Frame(width, height, type), reader_(reader) {}

unsigned char* SourceFileFrame::Line(int x, int y, unsigned long /*mode*/, int* count) {
    // Rows are read forward only, so one before the held row is gone; the held row itself can be
    // asked for again.
    if (!CoversRow(*this, x, y, count) || failed_ || y < current_) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    if (row_.empty()) {
        row_.resize(RowBytes(*this));
        Account(memory_, row_.size());
    }
    // Skipped rows are read too, each over the last, so a pointer from an earlier call then shows
    // the newer row.
    while (current_ < y) {
        if (!reader_.ReadRow(row_.data())) {
            failed_ = true;
            *count = 0;
            return nullptr;
        }
        ++current_;
    }
    return row_.data() + static_cast<std::size_t>(x) * BytesPerPixel();
}

DestinationFileFrame::DestinationFileFrame(RowWriter& writer, int width, int height, FRMDATATYPE type)
    : Frame(width, height, type), writer_(writer) {}

// Writes nothing: the held row and the rows after it reach the writer only through a later Line or
// Close.
DestinationFileFrame::~DestinationFileFrame() = default;

bool DestinationFileFrame::EmitPending() {
    if (!holding_) return true;
    holding_ = false;
    // While holding_ is set next_ is the held row's number, otherwise the first row not yet handed
    // over, so both change together.
    ++next_;
    if (!writer_.WriteRow(row_.data())) failed_ = true;
    return !failed_;
}

// Hands the pending row and zero rows before 'y' to the writer.
bool DestinationFileFrame::EmitUpTo(int y) {
    if (!EmitPending()) return false;
    // With row 3 held and y 6, row 3 has gone out by now and rows 4 and 5 follow as zeros, leaving
    // next_ at 6.
    if (next_ < y) std::fill(row_.begin(), row_.end(), 0);
    while (next_ < y) {
        ++next_;
        if (!writer_.WriteRow(row_.data())) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

unsigned char* DestinationFileFrame::Line(int x, int y, unsigned long /*mode*/, int* count) {
    bool held = holding_ && y == next_;
    if (!CoversRow(*this, x, y, count) || failed_ || closed_ || (y < next_ && !held)) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    if (row_.empty()) {
        row_.resize(RowBytes(*this));
        Account(memory_, row_.size());
    }
    if (!held) {
        if (!EmitUpTo(y)) {
            *count = 0;
            return nullptr;
        }
        // The buffer still has the previous row's bytes; clearing it makes pixels the caller
        // leaves unset come out as zero.
        std::fill(row_.begin(), row_.end(), 0);
        holding_ = true;
    }
    return row_.data() + static_cast<std::size_t>(x) * BytesPerPixel();
}

bool DestinationFileFrame::Close() {
    if (closed_) return !failed_;
    closed_ = true;
    if (!failed_) {
        // No row was ever asked for, yet the zero rows written below need a buffer.
        if (row_.empty()) {
            row_.resize(RowBytes(*this));
            Account(memory_, row_.size());
        }
        // Fills the image to its full height; a failed write shows in failed_, which the return
        // value reports.
        EmitUpTo(Height());
    }
    row_.clear();
    row_.shrink_to_fit();
    memory_.held = 0;
    return !failed_;
}

}  // namespace kelfrm
