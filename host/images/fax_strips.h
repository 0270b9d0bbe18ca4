// CCITT Group 3 and Group 4 strips made apart, so that the strips of one
// page can be coded on several threads at once and written raw in order.
//
// Each strip is coded by the TIFF library's own fax coder, on a TIFF of its
// own held in memory that is thrown away unwritten: a fax strip starts from
// an all-white reference line and needs nothing from the strips before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace images {

// Appends the strip of 'rows' rows of 'width' 1-bit pixels (rows of
// (width + 7) / 8 bytes, most significant bit first) coded with
// 'compression' (COMPRESSION_CCITTFAX3 with 'faxOptions', or
// COMPRESSION_CCITTFAX4) to 'out', for a page of 'photometric'
// (PHOTOMETRIC_MINISBLACK or MINISWHITE). False when the library fails
// (out of memory), with 'out' as it was.
bool EncodeFaxStrip(const uint8_t* packed, int width, int rows, int compression, uint32_t faxOptions, int photometric,
                    std::vector<unsigned char>* out);

}  // namespace images
