// libtiff's texts as the reasons fxhost gives.
#include <gtest/gtest.h>

#include <cerrno>

#include "tiff_messages.h"

namespace {

// Each case hands ReadableTiffMessage a libtiff text and an errno value and expects an exact
// reason. A nonzero errno adds its own wording after a colon, so scanline 162 with ENOSPC gives
// "cut short at row 162: no space left on device". A text of no known form comes back unchanged,
// even with EIO set. Scanline 4294967295, the largest 32-bit unsigned value, is expected as row 0.
TEST(TiffMessages, LibraryTextsBecomeReasons) {
    const struct {
        const char* text;
        int error;
        const char* reason;
    } cases[] = {
        {"Write error at scanline 162", ENOSPC, "cut short at row 162: no space left on device"},
        {"Write error at scanline 7", 0, "cut short at row 7"},
        {"Write error on strip 3", EFBIG, "cut short in strip 3: file too large"},
        {"Error writing directory", ENOSPC, "cannot complete the file: no space left on device"},
        {"Read error on strip 12; got 100 bytes, expected 4000", 0,
         "cut short in strip 12: the file ends before its data"},
        {"Read error at row 40, col 0, tile 2; got 0 bytes, expected 512", 0,
         "cut short at row 40: the file ends before its data"},
        {"Failed to read directory at offset 24638", 0, "cut short: the file ends before its directory of tags"},
        {"Read error at scanline 4294967295; got 1000 bytes, expected 1000000000", 0,
         "cut short at row 0: the file ends before its data"},
        {"Cannot read TIFF header", 0, "file is truncated"},
        {"Not a TIFF file, bad magic number 12345 (0x3039)", 0, "not a TIFF file"},
        {"Sorry, requested compression method is not configured", EIO,
         "Sorry, requested compression method is not configured"},
    };
    for (const auto& c : cases) EXPECT_EQ(images::ReadableTiffMessage(c.text, c.error), c.reason) << c.text;
    // The same wording built from a row number alone, with no libtiff text to parse.
    EXPECT_EQ(images::CutShortAtRow(524, ENOSPC), "cut short at row 524: no space left on device");
}

}  // namespace
