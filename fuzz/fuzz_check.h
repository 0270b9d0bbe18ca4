// What every fuzz target shares: a check that stops the run loudly (the
// fuzzer keeps the input that broke it), and the input as a C text in a heap
// block of exactly its size, so that reading past the terminator is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz {

// The bytes with a terminator after them; a zero byte inside ends the text early.
inline std::vector<char> Text(const uint8_t* data, size_t size) {
    std::vector<char> text(size + 1);
    if (size) std::memcpy(text.data(), data, size);
    text[size] = '\0';
    text.shrink_to_fit();
    return text;
}

// The text's length up to its first zero byte.
inline size_t TextLength(const std::vector<char>& text) { return std::strlen(text.data()); }

}  // namespace fuzz
