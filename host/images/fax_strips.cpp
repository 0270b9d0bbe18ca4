// Fax strips coded by libtiff on a file in memory (see fax_strips.h).
#include "fax_strips.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "tiff_library.h"

namespace images {

namespace {

// A file in memory for the library: bytes written at a position that can
// move back (the library rewrites what it wrote) and grow.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    std::size_t at = 0;
};

tmsize_t ReadMemory(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t WriteMemory(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    const std::size_t end = file->at + static_cast<std::size_t>(size);
    if (end > file->bytes.size()) file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->at, data, static_cast<std::size_t>(size));
    file->at = end;
    return size;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    const std::size_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes.size() : 0;
    file->at = base + static_cast<std::size_t>(offset);
    return file->at;
}

int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int MapMemory(thandle_t, void**, toff_t*) { return 0; }
void UnmapMemory(thandle_t, void*, toff_t) {}

}  // namespace

bool EncodeFaxStrip(const uint8_t* packed, int width, int rows, int compression, uint32_t faxOptions, int photometric,
                    std::vector<unsigned char>* out) {
    InstallTiffHandlers();
    MemoryFile file;
    file.bytes.reserve(static_cast<std::size_t>((width + 7) / 8) * rows / 8 + 4096);
    TIFF* tiff = TIFFClientOpen("strip", "w", &file, ReadMemory, WriteMemory, SeekMemory, CloseMemory, SizeOfMemory,
                                MapMemory, UnmapMemory);
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, faxOptions);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows));
    const tmsize_t size = static_cast<tmsize_t>((width + 7) / 8) * rows;
    // The library changes the rows it is given only to reverse their bits
    // for another fill order, or to difference them for a predictor: a fax
    // strip has neither, so 'packed' is only read.
    bool ok = TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(packed), size) == size;
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    ok = ok && TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
         TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && offsets != nullptr && counts != nullptr &&
         offsets[0] + counts[0] <= file.bytes.size();
    if (ok) {
        const auto* begin = file.bytes.data() + offsets[0];
        out->insert(out->end(), begin, begin + counts[0]);
    }
    // Freed without writing a directory: only the strip was wanted.
    TIFFCleanup(tiff);
    return ok;
}

}  // namespace images
