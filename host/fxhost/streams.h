// The bytes of a run: an input that can be read only once is buffered into a
// temporary file, and the output is written to a temporary file that takes
// the output's place only when the run completed.
//
// Every function returns true on success and false with errno set (or with
// the reason in 'error') on failure; a TempFile removes its file however the
// run ends, unless it was released.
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

// Creates an empty, new file in 'folder' whose name starts with "." and
// 'stem', with the mode a new file gets. False (errno set) when it cannot.
bool MakeTempFile(const std::string& folder, const std::string& stem, TempFile* temp);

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

// Copies the file at 'path' to standard output and flushes it.
bool CopyToStandardOutput(const std::string& path);

// Renames 'temp' over 'target' and releases it; false with the reason in
// 'error' (and 'temp' still removed later) when it cannot.
bool MoveIntoPlace(TempFile* temp, const std::string& target, std::string* error);

}  // namespace fxhost
