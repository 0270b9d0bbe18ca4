// Three-sample reversal with byte shuffles. Within a block of 16 pixels (48
// bytes) every output byte comes from at most two bytes away, so each
// 16-byte output unit is the OR of shuffles of its own input unit and its
// neighbours, with masks that zero the bytes another unit supplies.
#include "sample_order.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SAMPLE_ORDER_HAS_X86 1
#endif

namespace images {

namespace {

void SwapPlain(const unsigned char* in, unsigned char* out, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x, in += 3, out += 3) {
        unsigned char first = in[0];
        out[1] = in[1];
        out[0] = in[2];
        out[2] = first;
    }
}

#ifdef SAMPLE_ORDER_HAS_X86

// The shuffle mask that moves into output unit 'unit' (16 bytes, counted in
// a 96-byte block) the bytes found in input unit 'source'; 0x80 zeroes the rest.
struct ShuffleMasks {
    alignas(32) uint8_t bytes[6][6][16];
    ShuffleMasks() {
        for (int unit = 0; unit < 6; ++unit)
            for (int source = 0; source < 6; ++source)
                for (int i = 0; i < 16; ++i) {
                    const int b = unit * 16 + i;
                    const int from = b / 3 * 3 + 2 - b % 3;
                    bytes[unit][source][i] = from / 16 == source ? static_cast<uint8_t>(from - source * 16) : 0x80;
                }
    }
};

const ShuffleMasks& Masks() {
    static const ShuffleMasks masks;
    return masks;
}

__attribute__((target("ssse3"))) void SwapSsse3(const unsigned char* in, unsigned char* out, std::size_t pixels) {
    const ShuffleMasks& m = Masks();
    __m128i mask[3][3];
    for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) mask[u][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes[u][v]));
    std::size_t x = 0;
    for (; x + 16 <= pixels; x += 16, in += 48, out += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(a, mask[0][0]), _mm_shuffle_epi8(b, mask[0][1]));
        const __m128i o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask[1][0]), _mm_shuffle_epi8(b, mask[1][1])),
                                        _mm_shuffle_epi8(c, mask[1][2]));
        const __m128i o2 = _mm_or_si128(_mm_shuffle_epi8(b, mask[2][1]), _mm_shuffle_epi8(c, mask[2][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), o0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), o1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), o2);
    }
    SwapPlain(in, out, pixels - x);
}

__attribute__((target("avx2"))) __m256i LaneMasks(const ShuffleMasks& m, int unit, int lowSource, int highSource) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes[unit][lowSource]));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes[unit + 1][highSource]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// 32 pixels (96 bytes, three registers of two units) a step. Shuffles stay
// within 128-bit lanes, so each register is also shuffled as seen one unit
// earlier and one unit later, which bring the neighbouring units into its lanes.
__attribute__((target("avx2"))) void SwapAvx2(const unsigned char* in, unsigned char* out, std::size_t pixels) {
    const ShuffleMasks& m = Masks();
    // For output register k: the units in the lanes of its earlier view, itself, its later view.
    const int views[3][3][2] = {{{0, 0}, {0, 1}, {1, 2}}, {{1, 2}, {2, 3}, {3, 4}}, {{3, 4}, {4, 5}, {5, 5}}};
    __m256i mask[3][3];
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 3; ++v) mask[k][v] = LaneMasks(m, 2 * k, views[k][v][0], views[k][v][1]);
    std::size_t x = 0;
    for (; x + 32 <= pixels; x += 32, in += 96, out += 96) {
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64));
        const __m256i u00 = _mm256_permute2x128_si256(r0, r0, 0x00);  // units 0, 0
        const __m256i u12 = _mm256_permute2x128_si256(r0, r1, 0x21);  // units 1, 2
        const __m256i u34 = _mm256_permute2x128_si256(r1, r2, 0x21);  // units 3, 4
        const __m256i u55 = _mm256_permute2x128_si256(r2, r2, 0x11);  // units 5, 5
        const __m256i o0 =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(u00, mask[0][0]), _mm256_shuffle_epi8(r0, mask[0][1])),
                            _mm256_shuffle_epi8(u12, mask[0][2]));
        const __m256i o1 =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(u12, mask[1][0]), _mm256_shuffle_epi8(r1, mask[1][1])),
                            _mm256_shuffle_epi8(u34, mask[1][2]));
        const __m256i o2 =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(u34, mask[2][0]), _mm256_shuffle_epi8(r2, mask[2][1])),
                            _mm256_shuffle_epi8(u55, mask[2][2]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), o0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), o1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), o2);
    }
    SwapSsse3(in, out, pixels - x);
}

bool Has(SwapKernel kernel) {
    __builtin_cpu_init();
    if (kernel == SwapKernel::Avx2) return __builtin_cpu_supports("avx2");
    if (kernel == SwapKernel::Ssse3) return __builtin_cpu_supports("ssse3");
    return true;
}

#else

bool Has(SwapKernel kernel) { return kernel == SwapKernel::Plain; }

#endif

SwapKernel Best() {
    static const SwapKernel best = Has(SwapKernel::Avx2)    ? SwapKernel::Avx2
                                   : Has(SwapKernel::Ssse3) ? SwapKernel::Ssse3
                                                            : SwapKernel::Plain;
    return best;
}

void Run(SwapKernel kernel, const unsigned char* in, unsigned char* out, std::size_t pixels) {
    switch (kernel) {
#ifdef SAMPLE_ORDER_HAS_X86
    case SwapKernel::Avx2: SwapAvx2(in, out, pixels); return;
    case SwapKernel::Ssse3: SwapSsse3(in, out, pixels); return;
#endif
    default: SwapPlain(in, out, pixels); return;
    }
}

}  // namespace

void SwapThreeSamplesWith(SwapKernel kernel, const unsigned char* in, unsigned char* out, std::size_t pixels) {
    while (kernel != SwapKernel::Plain && !Has(kernel)) kernel = static_cast<SwapKernel>(static_cast<int>(kernel) - 1);
    Run(kernel, in, out, pixels);
}

void SwapThreeSamples(const unsigned char* in, unsigned char* out, std::size_t pixels) { Run(Best(), in, out, pixels); }

const char* SwapKernelName() {
    switch (Best()) {
    case SwapKernel::Avx2: return "avx2";
    case SwapKernel::Ssse3: return "ssse3";
    default: return "plain";
    }
}

}  // namespace images
