// Pieces of one zlib stream, through zlib's raw deflate.
#include "deflate_pieces.h"

#include <zlib.h>

#include <algorithm>

namespace images {

const unsigned char* ZlibHeader() {
    // Deflate, 32 KiB window, default level; 0x789C is a multiple of 31.
    static const unsigned char header[2] = {0x78, 0x9C};
    return header;
}

// Appends to whatever 'out' holds. On failure 'out' returns to its old length, so earlier pieces
// stay intact.
bool DeflatePiece(const unsigned char* data, std::size_t size, const unsigned char* dictionary,
                  std::size_t dictionarySize, int level, int strategy, bool last, std::vector<unsigned char>* out) {
    // One compressor a thread, reset for each piece rather than made again.
    struct Compressor {
        z_stream z{};
        int level = 0, strategy = 0;
        bool ready = false;
        ~Compressor() {
            if (ready) deflateEnd(&z);
        }
    };
    thread_local Compressor compressor;
    // deflateReset keeps the level and strategy given at initialisation, so other values need a
    // new compressor.
    if (compressor.ready && (compressor.level != level || compressor.strategy != strategy)) {
        deflateEnd(&compressor.z);
        compressor.ready = false;
    }
    if (!compressor.ready) {
        compressor.z = z_stream{};
        // Negative window bits mean raw deflate with a 32 KiB window: no header or checksum inside
        // a piece, since the joined stream has one of each.
        if (deflateInit2(&compressor.z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
        compressor.ready = true;
        compressor.level = level;
        compressor.strategy = strategy;
    }
    z_stream& z = compressor.z;
    bool ok = deflateReset(&z) == Z_OK;
    if (dictionary != nullptr && dictionarySize > 0) {
        // Of a 100000-byte dictionary the last 32768 bytes are used, from offset 67232.
        const std::size_t n = std::min(dictionarySize, kDeflateWindow);
        ok = deflateSetDictionary(&z, dictionary + dictionarySize - n, static_cast<uInt>(n)) == Z_OK;
    }
    const std::size_t start = out->size();
    // Room grows as needed: this effect's rows shrink to a few percent.
    std::size_t room = size / 16 + 4096;
    out->resize(start + room);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out->data() + start;
    z.avail_out = static_cast<uInt>(room);
    // A sync flush ends on a byte boundary without closing the stream, so the next piece can
    // follow directly.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (ok) {
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            ok = false;
        else if (last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
            break;
        else if (z.avail_out == 0) {
            const std::size_t used = room;
            room *= 2;
            out->resize(start + room);
            // The resize may move the buffer, so the pointer is taken afresh.
            z.next_out = out->data() + start + used;
            z.avail_out = static_cast<uInt>(room - used);
        }
    }
    out->resize(ok ? start + room - z.avail_out : start);
    return ok;
}

uint32_t PieceAdler(const unsigned char* data, std::size_t size) {
    uLong adler = adler32(0, nullptr, 0);
    while (size > 0) {
        // zlib's length is a 32-bit uInt, so longer data goes in runs of 1 GiB. Empty data gives
        // 1, the Adler-32 start value.
        const uInt n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        adler = adler32(adler, data, n);
        data += n;
        size -= n;
    }
    return static_cast<uint32_t>(adler);
}

// Works from the two sums and the second length, without reading the data again.
uint32_t CombineAdler(uint32_t first, uint32_t second, std::size_t size2) {
    return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(size2)));
}

}  // namespace images
