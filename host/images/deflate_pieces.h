// One zlib stream made of pieces compressed apart, the way parallel
// compressors make one: each piece is raw deflate primed with the 32 KiB of
// data before it (so it loses next to nothing against one stream), every
// piece but the last ends on a byte boundary with an empty stored block, and
// the last ends the stream. The pieces, in order, after ZlibHeader() and
// before the big-endian Adler-32 of all the data (CombineAdler over the
// pieces' own), are one valid zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace images {

constexpr std::size_t kDeflateWindow = 32768;

// The two bytes that open the stream.
const unsigned char* ZlibHeader();

// Appends the compressed piece of 'data' to 'out'. 'dictionary' is the data
// just before the piece (at most its last 32 KiB count), null for the first.
// 'level' 0 to 9, 'strategy' a zlib strategy. False when zlib fails (memory).
bool DeflatePiece(const unsigned char* data, std::size_t size, const unsigned char* dictionary,
                  std::size_t dictionarySize, int level, int strategy, bool last, std::vector<unsigned char>* out);

// Adler-32 of a piece, and of two runs of data joined (the second 'size2' long).
uint32_t PieceAdler(const unsigned char* data, std::size_t size);
uint32_t CombineAdler(uint32_t first, uint32_t second, std::size_t size2);

}  // namespace images
