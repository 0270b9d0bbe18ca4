// The table maps (prefix code, next byte) to a code through an open-addressed
// hash of 32-bit slots (the 20-bit key above the 12-bit code), 32 KiB in
// all, so that it stays in the first-level cache and a clear is a short wipe.
#include "lzw_encoder.h"

#include <cstdint>
#include <algorithm>
#include <memory>

namespace images {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
// The table is cleared when its next code would be this; a reader then
// still reads 12-bit codes and never needs a 13th bit.
constexpr unsigned kLastFree = 4094;
constexpr unsigned kSlots = 1u << 13;  // twice the codes, so probes stay short
// No code reaches 4095, so no filled slot is all ones.
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>* out) : out_(out) {}
    void Put(unsigned code, int bits) {
        buffer_ = (buffer_ << bits) | code;
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            out_->push_back(static_cast<unsigned char>(buffer_ >> count_));
        }
    }
    void Flush() {
        if (count_ > 0) out_->push_back(static_cast<unsigned char>(buffer_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<unsigned char>* out_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

}  // namespace

void LzwCompress(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>* out) {
    // One table a thread, kept between strips.
    thread_local std::unique_ptr<uint32_t[]> table(new uint32_t[kSlots]);
    auto clear = [&] { std::fill(table.get(), table.get() + kSlots, kEmpty); };
    clear();
    out->reserve(out->size() + size / 4 + 16);
    BitWriter bits(out);
    int width = 9;
    unsigned next = kFirstFree;
    bits.Put(kClear, width);
    if (size == 0) {
        bits.Put(kEnd, width);
        bits.Flush();
        return;
    }
    // Runs of one byte value (this effect's rows after the predictor are
    // mostly runs of 0) are followed without the hash: the strings of a run
    // in the table are always that byte repeated 1 to longestRun[b] times,
    // since each is added only after the one a byte shorter was emitted.
    // runCode[byte * 4096 + length], for lengths 2 to longestRun[byte]; only
    // the rows of bytes that make runs are ever touched.
    thread_local std::unique_ptr<uint16_t[]> runCode(new uint16_t[256 * 4096]);
    uint16_t longestRun[256];
    auto clearRuns = [&] {
        for (unsigned b = 0; b < 256; ++b) longestRun[b] = 1;  // a byte alone is its own code
    };
    clearRuns();
    unsigned prefix = bytes[0];
    unsigned runByte = bytes[0], runLength = 1;  // the prefix is runByte repeated runLength times; 0: it is not
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned byte = bytes[i];
        if (runLength > 0 && byte == runByte && runLength < longestRun[byte]) {
            std::size_t j = i;
            const std::size_t most = std::min<std::size_t>(size, i + (longestRun[byte] - runLength));
            while (j < most && bytes[j] == byte) ++j;
            runLength += static_cast<unsigned>(j - i);
            prefix = runCode[byte * 4096 + runLength];
            i = j - 1;
            continue;
        }
        const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | byte;
        unsigned slot = (key * 2654435761u) >> (32 - 13);
        bool found = false;
        for (uint32_t entry; (entry = table[slot]) != kEmpty; slot = (slot + 1) & (kSlots - 1)) {
            if (entry >> 12 == key) {
                prefix = entry & 0xFFF;
                found = true;
                break;
            }
        }
        if (found) {
            runLength = 0;  // a run's longer strings are all known above, so this is no run
            continue;
        }
        bits.Put(prefix, width);
        table[slot] = key << 12 | next;
        if (runLength > 0 && byte == runByte) {
            longestRun[byte] = static_cast<uint16_t>(runLength + 1);
            runCode[byte * 4096 + runLength + 1] = static_cast<uint16_t>(next);
        }
        ++next;
        if (next == kLastFree) {
            bits.Put(kClear, width);
            clear();
            clearRuns();
            next = kFirstFree;
            width = 9;
        } else if (next >= (1u << width)) {
            ++width;
        }
        prefix = byte;
        runByte = byte;
        runLength = 1;
    }
    bits.Put(prefix, width);
    // The reader adds a table entry for that last code before it reads the
    // end code, and may widen its codes for it.
    if (next + 1 >= (1u << width) && width < 12) ++width;
    bits.Put(kEnd, width);
    bits.Flush();
}

}  // namespace images
