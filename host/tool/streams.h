// Temporary files, and inputs that can be read only once buffered into one.
//
// Every function returns true or a stream on success and false or null with
// errno set (or with the reason in 'error') on failure; a TempFile removes its
// file however the run ends, unless it was released.
#pragma once

#include <cstdio>
#include <string>

namespace fxhost {

// A file removed when this goes out of scope, unless 'path' was cleared.
struct TempFile {
    std::string path;
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();
};

// Creates a new, empty file in 'folder' whose name starts with "." and
// 'stem', with the mode a new file gets, and returns it open for writing: it
// is never opened by name again. Null (errno set) when it cannot be created.
std::FILE* CreateTempFile(const std::string& folder, const std::string& stem, TempFile* temp);

// The system's folder for temporary files, or "." when it has none.
std::string SystemTempFolder();

// The folder part of 'path' ("." when it has none) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Copies the stream 'in' (standard input, a pipe given by name) into a new
// temporary file; false with the reason in 'error' when it cannot.
bool BufferInput(std::FILE* in, TempFile* temp, std::string* error);

// Whether 'path' can be read only once from its start (a named pipe, a
// terminal): images are read by their content, which needs a second look,
// so such an input is buffered as standard input is.
bool ReadableOnlyOnce(const std::string& path);

}  // namespace fxhost
