// The file under libtiff: a descriptor on POSIX systems; on Windows, where
// libtiff's own file functions take a system handle, the stream itself
// through client functions. tiff_handle_posix.cpp and tiff_handle_win32.cpp
// are the only places that know which.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace images {

// Opens a TIFF for writing over the open stream 'file', which it closes: the
// library writes through a file of its own onto the same target. Returns the
// TIFF, or null with 'error' set (errno's text) when the file cannot be
// taken over; TIFFFdOpen's own failure also gives null, with 'error' empty.
TIFF* TiffOpenOverStream(std::FILE* file, const char* name, std::string* error);

// Reads 'size' bytes at 'offset' of the TIFF's file without moving the
// library's position. False when the file ends first or a read fails.
bool TiffReadAt(TIFF* tiff, uint64_t offset, unsigned char* out, std::size_t size);

}  // namespace images
