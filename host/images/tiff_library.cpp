// libtiff's error reports, one reason a thread, and the compressions kept.
#include "tiff_library.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "tiff_messages.h"

namespace images {

namespace {

// The readable form of the last message, empty when there is none to take.
thread_local std::string tiffError;
thread_local int tiffErrno = 0;  // errno when the last error was reported

void OnTiffError(const char* /*module*/, const char* format, va_list args) {
    // Saved before anything else, since formatting the text may change errno.
    const int error = errno;
    tiffErrno = error;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    tiffError = ReadableTiffMessage(text, error);
}

}  // namespace

void InstallTiffHandlers() {
    static std::once_flag once;
    // The handlers are process-wide, so threads that start together must set them only once.
    std::call_once(once, [] {
        TIFFSetErrorHandler(OnTiffError);
        TIFFSetWarningHandler(nullptr);
    });
}

// Clearing after the copy keeps this reason from being given again for a later failure.
std::string TakeTiffError(const char* fallback) {
    std::string text = tiffError.empty() ? fallback : tiffError;
    tiffError.clear();
    return text;
}

void ClearTiffError() { tiffError.clear(); }

int LastTiffErrno() { return tiffErrno; }

// Both Deflate codes found in TIFF files are accepted.
bool KeptCompression(int code) {
    return code == COMPRESSION_NONE || code == COMPRESSION_LZW || code == COMPRESSION_ADOBE_DEFLATE ||
           code == COMPRESSION_DEFLATE || code == COMPRESSION_PACKBITS;
}

}  // namespace images
