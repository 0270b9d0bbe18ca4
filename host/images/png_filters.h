// PNG's row filters (None, Sub, Up, Average, Paeth), chosen row by row by
// the smallest sum of the filtered bytes taken as signed: the usual rule,
// which for this effect's two-level rows picks the filter that turns runs
// of 0 and 255 into zeros.
#pragma once

#include <cstddef>

namespace images {

// Filters 'count' rows of 'rowBytes' (pixels of 'pixelBytes') into 'out',
// each row as its filter byte and its filtered bytes. 'previous' is the row
// above the first one, or null when it is unknown (the first row then uses
// None or Sub, which need no row above).
void FilterRows(const unsigned char* rows, std::size_t rowBytes, int count, int pixelBytes,
                const unsigned char* previous, unsigned char* out);

}  // namespace images
