// What one file may make a reader do, as the user limits it: the most pixels
// a page may have and the most pages a file may hold. A reader checks its
// file against them as soon as it knows the size and the count, before it
// decodes a pixel or fills a canvas, and refuses a file beyond them as
// unsupported. The defaults (0) limit nothing beyond each format's own.
//
//   SetReaderLimits(limits)  -> from now on, every reader on every thread
//   ReaderLimitsInForce()    -> the limits set last
//   WithinReaderLimits(width, height, pages, &problem)
//                            -> false, with the reason, when beyond them
//
// Set the limits before reading starts: readers on several threads read them
// without a lock.
#pragma once

#include <cstdint>

#include "image_file.h"

namespace images {

struct ReaderLimits {
    uint64_t pagePixels = 0;  // most pixels of one page (width times height); 0: no limit
    int pages = 0;            // most pages of one file; 0: no limit
};

void SetReaderLimits(const ReaderLimits& limits);
const ReaderLimits& ReaderLimitsInForce();

// Whether a page of 'width' by 'height' pixels in a file of 'pages' pages is
// within the limits. Sets 'problem' (Fault::Unsupported, naming the limit)
// and returns false when it is not.
bool WithinReaderLimits(int64_t width, int64_t height, int64_t pages, Problem* problem);

}  // namespace images
