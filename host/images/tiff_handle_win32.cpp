// The file under libtiff on Windows: libtiff's own Windows file functions
// take a system handle, so the stream is given to it through client
// functions of stdio instead, and reads at an offset go through them too.
#include <cstdio>

#include "tiff_handle.h"

namespace images {

namespace {

std::FILE* FileOf(thandle_t handle) { return static_cast<std::FILE*>(handle); }

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
    return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), FileOf(handle)));
}

tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size) {
    return static_cast<tmsize_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(size), FileOf(handle)));
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    if (_fseeki64(FileOf(handle), static_cast<__int64>(offset), whence) != 0) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(_ftelli64(FileOf(handle)));
}

int Close(thandle_t handle) { return std::fclose(FileOf(handle)); }

toff_t Size(thandle_t handle) {
    std::FILE* file = FileOf(handle);
    const __int64 at = _ftelli64(file);
    _fseeki64(file, 0, SEEK_END);
    const __int64 size = _ftelli64(file);
    _fseeki64(file, at, SEEK_SET);
    return static_cast<toff_t>(size);
}

int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* TiffOpenOverStream(std::FILE* file, const char* name, std::string*) {
    TIFF* tiff = TIFFClientOpen(name, "w", file, Read, Write, Seek, Close, Size, NoMap, NoUnmap);
    if (tiff == nullptr) std::fclose(file);
    return tiff;
}

bool TiffReadAt(TIFF* tiff, uint64_t offset, unsigned char* out, std::size_t size) {
    const thandle_t handle = TIFFClientdata(tiff);
    const TIFFSeekProc seek = TIFFGetSeekProc(tiff);
    const TIFFReadWriteProc read = TIFFGetReadProc(tiff);
    const toff_t at = seek(handle, 0, SEEK_CUR);
    const bool ok = seek(handle, offset, SEEK_SET) == offset &&
                    read(handle, out, static_cast<tmsize_t>(size)) == static_cast<tmsize_t>(size);
    seek(handle, at, SEEK_SET);
    return ok;
}

}  // namespace images
