// Modules for tests that link the module's code statically.
#pragma once

#include <windows.h>

#include <cstddef>

namespace win32::testkit {

// Registers a module that is already in memory: an HINSTANCE with that file
// name and those compiled resources (.res data, read in place and never
// copied, so they must outlive the module). It has no DllMain and is never
// freed. Null when the resources are malformed.
HINSTANCE RegisterStaticModule(const char* fileName, const void* resources, size_t size);

// Why the last LoadLibraryA on this thread failed to open its file, in the
// dynamic linker's words (a missing file, an undefined symbol...); empty
// when it opened the file. Windows has no such text; tests print it.
const char* LastLoaderMessage();

}  // namespace win32::testkit
