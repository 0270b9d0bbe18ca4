// Where one run writes its image: decided and opened before the run,
// completed after it.
//
//   "-" (standard output)   written to a temporary file, copied out whole
//                           once the run completed
//   a regular file, or none a temporary file beside it, renamed over it once
//                           the run completed; a symbolic link is followed
//                           and its final target replaced; an existing
//                           file's permission bits, owner and group are kept
//                           (owner and group where the process may set them)
//   anything else: a device, written in place as the run goes (a codec that
//   a FIFO, a socket, a     seeks writes a temporary file, copied in once the
//   terminal                run completed); a terminal, however named, is
//                           refused as "-" is refused there (a usage error)
//
// A failed or stopped run leaves a replaced file as it was and nothing in
// the temporary folder; what went in place is gone.
//
// Open, Stream and Complete return 0 on success, else the tool's exit code
// with the reason, in a few words, in 'error'.
#pragma once

#include <cstdio>
#include <string>

#include "streams.h"

namespace fxhost {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Finds what 'path' is and opens the way to it.
    int Open(const std::string& path, std::string* error);
    // The stream the image's writer takes over; 'codecSeeks' when the codec
    // must be able to seek in it (formats.h). Call once, after Open.
    int Stream(bool codecSeeks, std::FILE** stream, std::string* error);
    // After the writer finished: moves or copies the image into place.
    int Complete(std::string* error);

private:
    enum class Kind { StandardOutput, Replace, InPlace };

    Kind kind_ = Kind::Replace;
    std::string target_;           // the file renamed over, or written in place
    TempFile temp_;                // the image, when it is not written in place
    std::FILE* stream_ = nullptr;  // the temporary file beside a replaced one, until taken
    int placeFd_ = -1;             // the target opened for writing in place
    bool viaTemp_ = false;         // an in-place target written through a temporary file
};

// Copies the file at 'path' to the descriptor 'fd'. False with errno set.
bool CopyFileTo(const std::string& path, int fd);

// Puts the finished file 'from' in the place of 'to', replacing it at once.
// False with 'error' set, and both files as they were, when it cannot: on
// Windows a file another program holds open cannot be replaced, and the
// system's words say so (replace_file_posix.cpp, replace_file_win32.cpp).
bool ReplaceOutput(const std::string& from, const std::string& to, std::string* error);

}  // namespace fxhost
