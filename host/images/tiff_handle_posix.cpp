// The file under libtiff on POSIX systems: a descriptor.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tiff_handle.h"

namespace images {

TIFF* TiffOpenOverStream(std::FILE* file, const char* name, std::string* error) {
    // The duplicate outlives the stream closed next, and then belongs to the TIFF handle.
    const int fd = dup(fileno(file));
    std::fclose(file);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    TIFF* tiff = TIFFFdOpen(fd, name, "w");
    // A failed open leaves the descriptor with its caller.
    if (tiff == nullptr) close(fd);
    return tiff;
}

bool TiffReadAt(TIFF* tiff, uint64_t offset, unsigned char* out, std::size_t size) {
    const int fd = TIFFFileno(tiff);
    for (std::size_t done = 0; done < size;) {
        // pread may give fewer bytes than asked, so the loop continues from 'done': after 300 of
        // 1000 it asks for 700 at offset + 300.
        const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace images
