// Row filters for the PNG writer's bands.
#include "png_filters.h"

#include <cstdint>
#include <cstdlib>

namespace images {

namespace {

// Returns whichever neighbour lies nearest to a + b - c, with ties going to a, then b, then c; a
// decoder must break ties in the same order to undo the filter. With a = 10, b = 20, c = 15 the
// estimate is 15, the distances are 5, 5 and 0, and c wins.
inline unsigned char Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The filtered byte i of a row, for filter 'type'.
inline unsigned char Filtered(int type, const unsigned char* row, const unsigned char* up, std::size_t i, int bpp) {
    const int x = row[i];
    // Bytes of the first pixel have no left neighbour and count it as 0. The comparison comes
    // first because i - bpp would wrap below zero.
    const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
    const int b = up != nullptr ? up[i] : 0;
    const int c = up != nullptr && i >= static_cast<std::size_t>(bpp) ? up[i - bpp] : 0;
    switch (type) {
    case 1: return static_cast<unsigned char>(x - a);
    case 2: return static_cast<unsigned char>(x - b);
    // The sum is taken in int, so no carry is lost: 200 and 100 average to 150.
    case 3: return static_cast<unsigned char>(x - ((a + b) >> 1));
    case 4: return static_cast<unsigned char>(x - Paeth(a, b, c));
    default: return static_cast<unsigned char>(x);
    }
}

}  // namespace

void FilterRows(const unsigned char* rows, std::size_t rowBytes, int count, int pixelBytes,
                const unsigned char* previous, unsigned char* out) {
    for (int r = 0; r < count; ++r) {
        const unsigned char* row = rows + rowBytes * r;
        // Filters predict from the unfiltered bytes above, so this points into the input and not
        // into 'out'.
        const unsigned char* up = r > 0 ? row - rowBytes : previous;
        // Rows of 0 and 255 alone compress best as they are: the runs are
        // already there, and differencing only breaks them into edges.
        bool twoLevel = true;
        for (std::size_t i = 0; i < rowBytes && twoLevel; ++i) twoLevel = row[i] == 0 || row[i] == 255;
        // With 0 types the search is skipped and best stays 0, the None filter.
        const int types = twoLevel ? 0 : up != nullptr ? 5 : 2;
        int best = 0;
        uint64_t bestSum = UINT64_MAX;
        for (int type = 0; type < types; ++type) {
            uint64_t sum = 0;
            // The sum never shrinks, so a filter is dropped once it reaches the best so far.
            for (std::size_t i = 0; i < rowBytes && sum < bestSum; ++i) {
                const unsigned char v = Filtered(type, row, up, i, pixelBytes);
                // Distance from zero as a signed byte: 255 counts as 1, 128 as 128.
                sum += v < 128 ? v : 256 - v;
            }
            // Strictly less, so a tie keeps the lower filter number.
            if (sum < bestSum) {
                bestSum = sum;
                best = type;
            }
        }
        // Each output row is one byte longer than its input, so 'out' must hold count * (rowBytes
        // + 1) bytes.
        unsigned char* to = out + (rowBytes + 1) * r;
        to[0] = static_cast<unsigned char>(best);
        for (std::size_t i = 0; i < rowBytes; ++i) to[1 + i] = Filtered(best, row, up, i, pixelBytes);
    }
}

}  // namespace images
