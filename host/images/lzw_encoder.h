// LZW compression as TIFF stores it (compression code 5): codes of 9 to 12
// bits, most significant bit first, a clear code (256) at the start and
// whenever the table fills, an end code (257) at the end, and the code width
// growing one code early, as every TIFF reader expects.
#pragma once

#include <cstddef>
#include <vector>

namespace images {

// Appends the LZW form of 'bytes' to 'out' (one strip or tile, complete).
void LzwCompress(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>* out);

}  // namespace images
