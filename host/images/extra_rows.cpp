// The queue of extra-sample rows between a reader and a writer (image_file.h).
#include <algorithm>
#include <cstring>

#include "image_file.h"

namespace images {

#ifdef IMAGES_HAS_THREADS
// The guard lives until the end of the calling method, so the macro must stand in the method's
// outermost block. std::mutex is not recursive: a method holding it must not call another that
// takes it.
#define ROWS_LOCK() std::lock_guard<std::mutex> lock(mutex_)
#else
#define ROWS_LOCK() (void)0
#endif

// A 'bits' of 0 or less takes the depth set at that moment; a later SetBits leaves queued rows
// alone.
void ExtraRows::Push(const unsigned char* samples, std::size_t bytes, int bits) {
    ROWS_LOCK();
    rows_.push_back(Row{bits > 0 ? bits : bits_, std::vector<unsigned char>(samples, samples + bytes)});
}

std::size_t ExtraRows::Count() const {
    ROWS_LOCK();
    return rows_.size();
}

// A shorter row leaves the tail of 'out' untouched; a longer one loses its excess.
bool ExtraRows::Pop(unsigned char* out, std::size_t bytes) {
    ROWS_LOCK();
    if (rows_.empty()) return false;
    std::vector<unsigned char>& front = rows_.front().samples;
    std::memcpy(out, front.data(), std::min(bytes, front.size()));
    rows_.pop_front();
    return true;
}

bool ExtraRows::PopRow(std::vector<unsigned char>* row, int* bits) {
    ROWS_LOCK();
    if (rows_.empty()) return false;
    row->swap(rows_.front().samples);
    *bits = rows_.front().bits;
    rows_.pop_front();
    return true;
}

void ExtraRows::SetBits(int bits) {
    ROWS_LOCK();
    bits_ = bits;
}

int ExtraRows::Bits() const {
    ROWS_LOCK();
    return bits_;
}

}  // namespace images
