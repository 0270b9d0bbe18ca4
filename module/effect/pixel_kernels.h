// The pixel kernels: one line of samples in, one line out, through the
// composed tables of a run.
//
// A plan is made once per run from the map set (PixelPlanBuild) and then
// maps any number of lines (PixelPlanRun). Every kernel gives exactly the
// bytes of the plain per-byte loop over the map set's tables; they differ
// only in how they get there:
//
//   PIXEL_KERNEL_TABLE  one look-up per byte in the composed tables; runs
//                       everywhere and for every table.
//   PIXEL_KERNEL_SSE2   16 bytes at a time with compares, where every
//   PIXEL_KERNEL_AVX2   channel's table is a step or the identity (as every
//                       table of the threshold effect is); 32 bytes at a
//                       time for AVX2. x86 processors only.
//   PIXEL_KERNEL_AUTO   the fastest kernel that this processor runs.
//
// Functions here return 1 on success and 0 on failure.
#pragma once

#include <stdint.h>

#include "effect/composed_tables.h"

#define PIXEL_KERNEL_AUTO 0
#define PIXEL_KERNEL_TABLE 1
#define PIXEL_KERNEL_SSE2 2
#define PIXEL_KERNEL_AVX2 3

// Bytes of one lane pattern: three 32-byte vectors, a whole number of pixels
// of 1, 3 and 4 bytes, so every block of three vectors starts on a pixel.
#define PIXEL_LANE_BYTES 96

struct PixelPlan {
    ComposedTables tables;
    int32_t kernel;  // PIXEL_KERNEL_TABLE, _SSE2 or _AVX2: the one that runs
    int32_t masked;  // nonzero: some lane is an identity or a step at 256
    // Per byte of a 96-byte block, what the compare kernels do with it:
    // result = ((s >= cut) & step) | (s & keep).
    unsigned char cut[PIXEL_LANE_BYTES];
    unsigned char step[PIXEL_LANE_BYTES];
    unsigned char keep[PIXEL_LANE_BYTES];
};

// Returns 1 when this build and this processor can run 'kernel' (AUTO and
// TABLE always), else 0.
int32_t PixelKernelAvailable(int32_t kernel);

// The kernel that AUTO stands for here: AVX2, else SSE2, else TABLE.
int32_t PixelKernelBest(void);

// Makes the plan for lines of 'dataType' from the tables of 'set', to run
// with 'kernel'. A compare kernel is replaced by TABLE when some channel's
// composed table is neither a step nor the identity; plan->kernel says which
// runs. Returns 1, or 0 (plan untouched) for a null plan or set or a kernel
// that is not available.
int32_t PixelPlanBuild(PixelPlan* plan, const ChannelMapSet* set, FRMDATATYPE dataType, int32_t kernel);

// Maps 'width' pixels of 'src' into 'dst'. Lines may be the same line; lines
// that overlap otherwise are mapped byte by byte in order, as the plain loop
// does. Writes nothing for width 0 or less, a type without channels, or a
// null plan or line.
void PixelPlanRun(const PixelPlan* plan, const unsigned char* src, unsigned char* dst, int32_t width);
