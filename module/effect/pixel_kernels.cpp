// The pixel kernels: composed-table look-ups everywhere, compares where the
// tables allow them and the processor has the instructions.
#include "effect/pixel_kernels.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__x86_64__) || defined(__i386__)
// Maps lines of pixel bytes through composed tables, using vector compares in place of look-ups
// where every channel's table is a step or the identity. PixelPlanBuild picks a kernel the
// processor supports, composes the tables and spreads each channel's rule over a repeating pattern
// of byte lanes. PixelPlanRun then takes that finished plan, which it only reads, and sends each
// line to the chosen kernel. The vector kernels finish the bytes that fill no whole vector with
// the same tables, so all routes give the same values.
#define PIXEL_HAS_X86 1
#include <immintrin.h>
#endif

// Bytes [start, n) of a line, in order, one look-up each; the channel of a
// byte is its offset modulo the pixel size, since lines start on a pixel.
static void MapBytesInOrder(const ComposedTables* t, const unsigned char* src, unsigned char* dst, size_t start,
                            size_t n) {
    // The channel count must not be 0, since it is the divisor below; PixelPlanRun returns before
    // that can happen.
    const int32_t channels = t->channels;
    int32_t c = (int32_t)(start % (size_t)channels);
    for (size_t i = start; i < n; ++i) {
        dst[i] = t->table[c][src[i]];
        if (++c == channels) c = 0;
    }
}

// One look-up per byte with the channel's table fixed by position in the pixel. The length must be
// a whole number of pixels, because the 3- and 4-byte loops write a full pixel on each pass.
static void RunTable(const ComposedTables* t, const unsigned char* src, unsigned char* dst, size_t n) {
    switch (t->channels) {
    case 1: {
        const unsigned char* t0 = t->table[0];
        for (size_t i = 0; i < n; ++i) dst[i] = t0[src[i]];
        break;
    }
    case 3: {
        const unsigned char* t0 = t->table[0];
        const unsigned char* t1 = t->table[1];
        const unsigned char* t2 = t->table[2];
        for (size_t i = 0; i < n; i += 3) {
            dst[i] = t0[src[i]];
            dst[i + 1] = t1[src[i + 1]];
            dst[i + 2] = t2[src[i + 2]];
        }
        break;
    }
    case 4: {
        const unsigned char* t0 = t->table[0];
        const unsigned char* t1 = t->table[1];
        const unsigned char* t2 = t->table[2];
        const unsigned char* t3 = t->table[3];
        for (size_t i = 0; i < n; i += 4) {
            dst[i] = t0[src[i]];
            dst[i + 1] = t1[src[i + 1]];
            dst[i + 2] = t2[src[i + 2]];
            dst[i + 3] = t3[src[i + 3]];
        }
        break;
    }
    default: MapBytesInOrder(t, src, dst, 0, n); break;
    }
}

#ifdef PIXEL_HAS_X86

// s >= k for unsigned bytes: max(s, k) is s exactly then. 0xFF where true.
__attribute__((target("sse2"))) static inline __m128i AtLeast16(__m128i s, __m128i k) {
    // SSE2 compares bytes for order only as signed values, which would put 200 below 100; the
    // unsigned maximum avoids that. With k = 128, s = 127 gives 0 and s = 128 gives 0xFF; k = 0
    // gives 0xFF for every s.
    return _mm_cmpeq_epi8(_mm_max_epu8(s, k), s);
}

// Covers the three lane rules without a branch: step 0xFF passes the compare result, keep 0xFF
// passes the source byte, and both 0 gives 0. FillLanes never sets step and keep together, so the
// OR cannot mix two results.
__attribute__((target("sse2"))) static inline __m128i Masked16(__m128i s, __m128i k, __m128i step, __m128i keep) {
    return _mm_or_si128(_mm_and_si128(AtLeast16(s, k), step), _mm_and_si128(s, keep));
}

// Uses the first 48 lanes of the plan, as three vectors. 48 is a multiple of the 16-byte vector
// and of pixel sizes 1, 3 and 4, so each block starts on channel 0 and the same constants serve
// every block.
__attribute__((target("sse2"))) static void RunSse2(const PixelPlan* plan, const unsigned char* src, unsigned char* dst,
                                                    size_t n) {
    const __m128i k0 = _mm_loadu_si128((const __m128i*)(plan->cut));
    const __m128i k1 = _mm_loadu_si128((const __m128i*)(plan->cut + 16));
    const __m128i k2 = _mm_loadu_si128((const __m128i*)(plan->cut + 32));
    const __m128i a0 = _mm_loadu_si128((const __m128i*)(plan->step));
    const __m128i a1 = _mm_loadu_si128((const __m128i*)(plan->step + 16));
    const __m128i a2 = _mm_loadu_si128((const __m128i*)(plan->step + 32));
    const __m128i m0 = _mm_loadu_si128((const __m128i*)(plan->keep));
    const __m128i m1 = _mm_loadu_si128((const __m128i*)(plan->keep + 16));
    const __m128i m2 = _mm_loadu_si128((const __m128i*)(plan->keep + 32));
    size_t i = 0;
    // When every lane is a step with a cut up to 255, the compare mask is already the result and
    // the masking can be left out.
    if (!plan->masked) {
        for (; i + 48 <= n; i += 48) {
            __m128i s0 = _mm_loadu_si128((const __m128i*)(src + i));
            __m128i s1 = _mm_loadu_si128((const __m128i*)(src + i + 16));
            __m128i s2 = _mm_loadu_si128((const __m128i*)(src + i + 32));
            _mm_storeu_si128((__m128i*)(dst + i), AtLeast16(s0, k0));
            _mm_storeu_si128((__m128i*)(dst + i + 16), AtLeast16(s1, k1));
            _mm_storeu_si128((__m128i*)(dst + i + 32), AtLeast16(s2, k2));
        }
    } else {
        for (; i + 48 <= n; i += 48) {
            __m128i s0 = _mm_loadu_si128((const __m128i*)(src + i));
            __m128i s1 = _mm_loadu_si128((const __m128i*)(src + i + 16));
            __m128i s2 = _mm_loadu_si128((const __m128i*)(src + i + 32));
            _mm_storeu_si128((__m128i*)(dst + i), Masked16(s0, k0, a0, m0));
            _mm_storeu_si128((__m128i*)(dst + i + 16), Masked16(s1, k1, a1, m1));
            _mm_storeu_si128((__m128i*)(dst + i + 32), Masked16(s2, k2, a2, m2));
        }
    }
    // Up to two more whole vectors continue the lane pattern; the rest is
    // looked up.
    if (i + 16 <= n) {
        // The masked form is right for both kinds of plan: with step 0xFF and keep 0 it reduces to
        // the plain compare.
        __m128i s0 = _mm_loadu_si128((const __m128i*)(src + i));
        _mm_storeu_si128((__m128i*)(dst + i), Masked16(s0, k0, a0, m0));
        i += 16;
        if (i + 16 <= n) {
            __m128i s1 = _mm_loadu_si128((const __m128i*)(src + i));
            _mm_storeu_si128((__m128i*)(dst + i), Masked16(s1, k1, a1, m1));
            i += 16;
        }
    }
    // The tail may start inside a pixel. For 22 RGB pixels, n = 66: one block of 48 and one vector
    // reach byte 64, and 64 % 3 = 1, so the look-ups resume with table 1.
    MapBytesInOrder(&plan->tables, src, dst, i, n);
}

__attribute__((target("avx2"))) static inline __m256i AtLeast32(__m256i s, __m256i k) {
    return _mm256_cmpeq_epi8(_mm256_max_epu8(s, k), s);
}

__attribute__((target("avx2"))) static inline __m256i Masked32(__m256i s, __m256i k, __m256i step, __m256i keep) {
    return _mm256_or_si256(_mm256_and_si256(AtLeast32(s, k), step), _mm256_and_si256(s, keep));
}

// Works like RunSse2 at twice the width, using all the lanes up to 96, again a multiple of 1, 3
// and 4. The loads and stores are the unaligned kind, so neither the plan nor the lines need
// special alignment.
__attribute__((target("avx2"))) static void RunAvx2(const PixelPlan* plan, const unsigned char* src, unsigned char* dst,
                                                    size_t n) {
    const __m256i k0 = _mm256_loadu_si256((const __m256i*)(plan->cut));
    const __m256i k1 = _mm256_loadu_si256((const __m256i*)(plan->cut + 32));
    const __m256i k2 = _mm256_loadu_si256((const __m256i*)(plan->cut + 64));
    const __m256i a0 = _mm256_loadu_si256((const __m256i*)(plan->step));
    const __m256i a1 = _mm256_loadu_si256((const __m256i*)(plan->step + 32));
    const __m256i a2 = _mm256_loadu_si256((const __m256i*)(plan->step + 64));
    const __m256i m0 = _mm256_loadu_si256((const __m256i*)(plan->keep));
    const __m256i m1 = _mm256_loadu_si256((const __m256i*)(plan->keep + 32));
    const __m256i m2 = _mm256_loadu_si256((const __m256i*)(plan->keep + 64));
    size_t i = 0;
    if (!plan->masked) {
        for (; i + 96 <= n; i += 96) {
            __m256i s0 = _mm256_loadu_si256((const __m256i*)(src + i));
            __m256i s1 = _mm256_loadu_si256((const __m256i*)(src + i + 32));
            __m256i s2 = _mm256_loadu_si256((const __m256i*)(src + i + 64));
            _mm256_storeu_si256((__m256i*)(dst + i), AtLeast32(s0, k0));
            _mm256_storeu_si256((__m256i*)(dst + i + 32), AtLeast32(s1, k1));
            _mm256_storeu_si256((__m256i*)(dst + i + 64), AtLeast32(s2, k2));
        }
    } else {
        for (; i + 96 <= n; i += 96) {
            __m256i s0 = _mm256_loadu_si256((const __m256i*)(src + i));
            __m256i s1 = _mm256_loadu_si256((const __m256i*)(src + i + 32));
            __m256i s2 = _mm256_loadu_si256((const __m256i*)(src + i + 64));
            _mm256_storeu_si256((__m256i*)(dst + i), Masked32(s0, k0, a0, m0));
            _mm256_storeu_si256((__m256i*)(dst + i + 32), Masked32(s1, k1, a1, m1));
            _mm256_storeu_si256((__m256i*)(dst + i + 64), Masked32(s2, k2, a2, m2));
        }
    }
    // Here i is a multiple of 96, so the lane pattern restarts at vector 0. With n = 150, one
    // block and one vector reach byte 128, a second vector would need 160, and the last 22 bytes
    // are looked up.
    if (i + 32 <= n) {
        __m256i s0 = _mm256_loadu_si256((const __m256i*)(src + i));
        _mm256_storeu_si256((__m256i*)(dst + i), Masked32(s0, k0, a0, m0));
        i += 32;
        if (i + 32 <= n) {
            __m256i s1 = _mm256_loadu_si256((const __m256i*)(src + i));
            _mm256_storeu_si256((__m256i*)(dst + i), Masked32(s1, k1, a1, m1));
            i += 32;
        }
    }
    MapBytesInOrder(&plan->tables, src, dst, i, n);
}

#endif  // PIXEL_HAS_X86

int32_t PixelKernelAvailable(int32_t kernel) {
    switch (kernel) {
    case PIXEL_KERNEL_AUTO:
    case PIXEL_KERNEL_TABLE: return 1;
#ifdef PIXEL_HAS_X86
    // The explicit initialisation keeps the query valid even if this runs before the static
    // constructors.
    case PIXEL_KERNEL_SSE2: __builtin_cpu_init(); return __builtin_cpu_supports("sse2") ? 1 : 0;
    case PIXEL_KERNEL_AVX2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2") ? 1 : 0;
#endif
    }
    // Reached for unknown kernel values, and for the vector kernels on processors other than x86.
    return 0;
}

// Tries the widest kernel first and ends with the table kernel, which is always available, so the
// result is never PIXEL_KERNEL_AUTO.
int32_t PixelKernelBest(void) {
    if (PixelKernelAvailable(PIXEL_KERNEL_AVX2)) return PIXEL_KERNEL_AVX2;
    if (PixelKernelAvailable(PIXEL_KERNEL_SSE2)) return PIXEL_KERNEL_SSE2;
    return PIXEL_KERNEL_TABLE;
}

// What the compare kernels do with each byte of a block, from its channel's
// table: a step at 0..255 is a compare, a step at 256 is 0 whatever the
// value, and the identity keeps the value.
static void FillLanes(PixelPlan* plan) {
    const ComposedTables* t = &plan->tables;
    plan->masked = 0;
    for (int32_t j = 0; j < PIXEL_LANE_BYTES; ++j) {
        // Lane 17 of an RGB plan belongs to channel 17 % 3 = 2. With no channels, the zeroed entry
        // 0 is read instead of dividing by 0.
        int32_t c = t->channels > 0 ? j % t->channels : 0;
        unsigned char cut = 0, step = 0, keep = 0;
        // A cut of 256 does not fit in a byte: it would wrap to 0 and turn an all-0 table into all
        // 255. Such a lane keeps step and keep at 0 instead.
        if (t->shape[c] == TABLE_SHAPE_STEP && t->cut[c] <= 255) {
            cut = (unsigned char)t->cut[c];
            step = 0xFF;
        } else if (t->shape[c] == TABLE_SHAPE_IDENTITY) {
            keep = 0xFF;
        }
        // One lane that is not a plain compare is enough to put the whole plan on the masked path.
        if (!step) plan->masked = 1;
        plan->cut[j] = cut;
        plan->step[j] = step;
        plan->keep[j] = keep;
    }
}

int32_t PixelPlanBuild(PixelPlan* plan, const ChannelMapSet* set, FRMDATATYPE dataType, int32_t kernel) {
    if (!plan || !set) return 0;
    if (kernel == PIXEL_KERNEL_AUTO) kernel = PixelKernelBest();
    // An explicitly requested kernel that the processor lacks is refused here, before the plan is
    // written to.
    if (kernel == PIXEL_KERNEL_AUTO || !PixelKernelAvailable(kernel)) return 0;

    ComposeTables(&plan->tables, set, dataType);
    for (int32_t c = 0; c < plan->tables.channels; ++c) {
        // The lanes can express only a compare, a constant 0 or a copy, so a single table of
        // another shape moves the whole line to look-ups, even when a vector kernel was requested.
        if (plan->tables.shape[c] == TABLE_SHAPE_OTHER) kernel = PIXEL_KERNEL_TABLE;
    }
    plan->kernel = kernel;
    FillLanes(plan);
    return 1;
}

void PixelPlanRun(const PixelPlan* plan, const unsigned char* src, unsigned char* dst, int32_t width) {
    if (!plan || !src || !dst || width <= 0) return;
    const int32_t channels = plan->tables.channels;
    // Checked by division because the product itself could wrap: with a 32-bit size_t, a width of
    // 1073741824 at 4 channels would come out as 0. A plan with no channels leaves the destination
    // unwritten.
    if (channels <= 0 || (size_t)width > SIZE_MAX / (size_t)channels) return;
    const size_t n = (size_t)width * (size_t)channels;

    // Vectors read ahead of what they write: lines that overlap without
    // being the same line go byte by byte, in order, like the plain loop.
    const uintptr_t s = (uintptr_t)src, d = (uintptr_t)dst;
    // Equal pointers stay on the fast path, since each kernel loads a block before storing over
    // it. With dst at src + 1, each look-up after the first reads the byte just written, which a
    // vector load would miss.
    if (s != d && s < d + n && d < s + n) {
        MapBytesInOrder(&plan->tables, src, dst, 0, n);
        return;
    }

    switch (plan->kernel) {
#ifdef PIXEL_HAS_X86
    case PIXEL_KERNEL_AVX2: RunAvx2(plan, src, dst, n); return;
    case PIXEL_KERNEL_SSE2: RunSse2(plan, src, dst, n); return;
#endif
    default: RunTable(&plan->tables, src, dst, n); return;
    }
}
