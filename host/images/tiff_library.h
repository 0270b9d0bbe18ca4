// What the TIFF reader and writer share of libtiff: its error reports, kept
// as one readable reason a thread (tiff_messages.h), and the compressions
// whose strips are made and taken apart here rather than by the library.
//
// libtiff reports through process-wide handlers; each thread keeps the last
// error of its own files, so that readers and writers on several threads
// never see each other's reasons. None of these functions can fail.
#pragma once

#include <string>

namespace images {

// Installs the library's error handler (once a process) and silences its
// warnings. Call before the thread's first libtiff call.
void InstallTiffHandlers();

// The thread's last error, or 'fallback' when there was none; clears it.
std::string TakeTiffError(const char* fallback);

// Forgets the thread's last error text (its errno stays: LastTiffErrno).
void ClearTiffError();

// errno as it was when the library last reported an error on this thread.
int LastTiffErrno();

// Whether a writer keeps compression 'code' as it is (none, LZW, Deflate,
// PackBits), and a reader may decode its strips apart, one per handle.
bool KeptCompression(int code);

}  // namespace images
