// Fault injection shared by the layer's allocators; driven by the test kit.
#pragma once

#include <cstddef>

namespace win32 {

// True when the current GlobalAlloc call is one the test kit told to fail.
bool ShouldFailGlobalAlloc();

// Number of global memory blocks alive now.
size_t LiveGlobalBlocks();

}  // namespace win32
