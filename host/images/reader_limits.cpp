// The user's limits on what one file may cost a reader.
#include "reader_limits.h"

#include <string>

namespace images {

namespace {

// The single copy that the setter, getter and check share, built on first use.
ReaderLimits& Limits() {
    static ReaderLimits limits;
    return limits;
}

}  // namespace

void SetReaderLimits(const ReaderLimits& limits) { Limits() = limits; }

// The reference is to the live object, so a later SetReaderLimits shows through it.
const ReaderLimits& ReaderLimitsInForce() { return Limits(); }

bool WithinReaderLimits(int64_t width, int64_t height, int64_t pages, Problem* problem) {
    const ReaderLimits& limits = Limits();
    // Dividing the limit avoids overflow in width times height. With a limit of 100 and height 30,
    // 100 / 30 gives 3: width 3 passes (90 pixels), width 4 fails (120). Zero or negative sizes
    // skip this check, which also prevents division by zero.
    if (limits.pagePixels != 0 && width > 0 && height > 0 &&
        static_cast<uint64_t>(width) > limits.pagePixels / static_cast<uint64_t>(height)) {
        problem->Set(Fault::Unsupported, "a page of " + std::to_string(width) + " x " + std::to_string(height) +
                                             " pixels is more than the limit of " + std::to_string(limits.pagePixels) +
                                             " pixels a page");
        return false;
    }
    // A count equal to the limit passes.
    if (limits.pages != 0 && pages > limits.pages) {
        problem->Set(Fault::Unsupported, "a file of " + std::to_string(pages) + " pages is more than the limit of " +
                                             std::to_string(limits.pages) + " pages");
        return false;
    }
    return true;
}

}  // namespace images
