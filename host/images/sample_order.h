// Reversing the three samples of every pixel: a file's red, green, blue
// against the frame's blue, green, red (the same operation both ways).
//
// On x86 the bytes move 96 at a time with AVX2 or 48 at a time with SSSE3,
// chosen once at run time from what the processor has; elsewhere, and for
// the last pixels of a row, a plain loop does it. 'in' and 'out' may be the
// same buffer, but must not overlap otherwise.
#pragma once

#include <cstddef>

namespace images {

void SwapThreeSamples(const unsigned char* in, unsigned char* out, std::size_t pixels);

// The kernel SwapThreeSamples uses: "avx2", "ssse3" or "plain".
const char* SwapKernelName();

// Each kernel by itself, for tests; a kernel the processor lacks falls back
// to the next one down.
enum class SwapKernel { Plain, Ssse3, Avx2 };
void SwapThreeSamplesWith(SwapKernel kernel, const unsigned char* in, unsigned char* out, std::size_t pixels);

}  // namespace images
