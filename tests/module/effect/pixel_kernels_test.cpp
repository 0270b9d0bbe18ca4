// The fast pixel path against the plain per-byte loop (ThresholdRowProc):
// every byte value, every cut-off, every data type, every vector tail and
// unaligned lines, for each kernel this processor can run.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "effect/apply_threshold.h"
#include "effect/composed_tables.h"
#include "effect/pixel_kernels.h"
#include "effect/threshold.h"
#include "effect/threshold_run.h"
#include "platform/win32/testkit/faults.h"
#include "support/memory_block.h"
#include "test_frames.h"

namespace {

using fxtest::kDataTypes;
// Fills destinations before a run. A step table writes only 0 or 255, so where steps apply, a byte
// that still holds this value was not written.
const unsigned char kGuard = 0xA5;
const int kGuardBytes = 32;

// Any type other than RGB and CMYK counts as one byte, including values the effect does not map,
// so buffers can be sized for those too.
int BytesPerPixel(FRMDATATYPE type) { return type == FRM_DATATYPE_RGB ? 3 : type == FRM_DATATYPE_CMYK ? 4 : 1; }

// The map that drives each byte of a pixel, in stored order.
std::vector<uint16_t> ChannelIds(FRMDATATYPE type) {
    // RGB pixels are stored blue first, so index 0 of the result is the map for byte 0 of the
    // pixel, not for red.
    if (type == FRM_DATATYPE_RGB) return {MAP_BLUE, MAP_GREEN, MAP_RED};
    if (type == FRM_DATATYPE_CMYK) return {MAP_CYAN, MAP_MAGENTA, MAP_YELLOW, MAP_BLACK};
    return {MAP_BLACK};
}

// The maps lie in id order starting with the master at index 0, so an id below MAP_MASTER would
// index outside the array. The result points into the set, and writing through it changes the map.
unsigned char* Table(ChannelMapSet& set, uint16_t id) { return set.maps[id - MAP_MASTER].table; }

// A cut is the first value that maps to 255. Cut 130 sends 0 to 129 to 0 and the rest to 255; cut
// 0 makes the whole table 255 and cut 256 makes it all 0, which is why there are 257 cuts and not
// 256.
void SetStep(ChannelMapSet& set, uint16_t id, int cut) {
    for (int v = 0; v < 256; ++v) Table(set, id)[v] = v >= cut ? 255 : 0;
}

// 256 pixels in which every byte position takes every value once.
std::vector<unsigned char> EveryValueLine(FRMDATATYPE type) {
    int bpp = BytesPerPixel(type);
    std::vector<unsigned char> line(256 * bpp);
    for (int i = 0; i < 256; ++i) {
        // The shift of 67 per byte wraps at 256, so each position still runs through all values
        // while the bytes of one pixel differ. CMYK pixel 200 is 200, 11, 78, 145, and a kernel
        // that mixed up channels would show.
        for (int c = 0; c < bpp; ++c) line[i * bpp + c] = (unsigned char)(i + 67 * c);
    }
    return line;
}

std::vector<unsigned char> NoiseLine(size_t bytes, unsigned seed) {
    std::vector<unsigned char> line(bytes);
    for (unsigned char& b : line) {
        // A fixed generator, so a seed gives the same bytes on every run and a failure can be
        // repeated. The byte is taken from bits 16 to 23 because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        b = (unsigned char)(seed >> 16);
    }
    return line;
}

// What the plain loop writes for 'width' pixels of 'src'.
std::vector<unsigned char> Reference(ChannelMapSet& set, FRMDATATYPE type, std::vector<unsigned char> src, int width) {
    // The result starts as guard bytes, like the destinations in the tests, so bytes that neither
    // side writes compare equal. The source is a copy, so the caller's line stays as it was.
    std::vector<unsigned char> dst(src.size(), kGuard);
    ThresholdRowProc(0, 0, width, src.data(), dst.data(), type, nullptr, &set);
    return dst;
}

// Index of the first byte where the lines differ, or -1.
long FirstDifference(const unsigned char* expected, const unsigned char* actual, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        if (expected[i] != actual[i]) return (long)i;
    }
    return -1;
}

// Evaluates 'expected' and 'actual' more than once, so pass expressions without side effects. The
// checks on at_ keep the message from indexing at -1 when the lines are equal. The do/while makes
// the macro a single statement.
#define EXPECT_SAME_BYTES(expected, actual, bytes)                                                                     \
    do {                                                                                                               \
        long at_ = FirstDifference((expected), (actual), (bytes));                                                     \
        EXPECT_EQ(at_, -1) << "byte " << at_ << ": expected " << (at_ < 0 ? 0 : (int)(expected)[at_]) << ", got "      \
                           << (at_ < 0 ? 0 : (int)(actual)[at_]);                                                      \
    } while (0)

// These strings end up in test names, where gtest accepts only letters, digits and underscores and
// needs each name to be unique among the listed kernels.
const char* KernelName(int32_t kernel) {
    switch (kernel) {
    case PIXEL_KERNEL_TABLE: return "Table";
    case PIXEL_KERNEL_SSE2: return "Sse2";
    case PIXEL_KERNEL_AVX2: return "Avx2";
    }
    return "Other";
}

TEST(ComposedTables, StepCutsAreFoundAndAnythingElseIsNot) {
    unsigned char table[256];
    for (int cut = 0; cut <= 256; ++cut) {
        for (int v = 0; v < 256; ++v) table[v] = v >= cut ? 255 : 0;
        ASSERT_EQ(TableStepCut(table), cut);
        ASSERT_EQ(TableIsIdentity(table), 0) << cut;
        // One entry out of place spoils the step.
        int at = cut == 256 ? 255 : cut == 0 ? 0 : (cut * 7) % 256;
        unsigned char kept = table[at];
        // The smallest possible change, 0 to 1 or 255 to 254, so a search that looked only at zero
        // against nonzero, or at the top bit, would fail. For cut 100 the spoilt entry is 700 %
        // 256 = 188, which goes from 255 to 254.
        table[at] = kept == 0 ? 1 : 254;
        ASSERT_EQ(TableStepCut(table), -1) << "cut " << cut << " spoilt at " << at;
    }
    for (int v = 0; v < 256; ++v) table[v] = (unsigned char)v;
    EXPECT_EQ(TableStepCut(table), -1);
    EXPECT_EQ(TableIsIdentity(table), 1);
    // A constant table is a step only if the constant is 0 (cut 256) or 255 (cut 0); 128 is
    // neither.
    std::memset(table, 128, sizeof table);
    EXPECT_EQ(TableStepCut(table), -1);
    EXPECT_EQ(TableStepCut(nullptr), -1);
    EXPECT_EQ(TableIsIdentity(nullptr), 0);
}

// What the effect's own levels make of each channel's composed table.
TEST(ComposedTables, EffectLevelsGiveStepsAndIdentities) {
    // Within 0 to 100 the cut falls as the level rises: 0 gives 255, 50 gives 130, 100 gives 3.
    // Level 101 passes bytes through, higher ones give all 255 and negative ones all 0. The cut is
    // compared only for steps, so the 0 beside the identity is a filler.
    struct Case {
        int32_t level;
        int32_t shape;
        int32_t cut;
    } cases[] = {
        {50, TABLE_SHAPE_STEP, 130},      {100, TABLE_SHAPE_STEP, 3},         {0, TABLE_SHAPE_STEP, 255},
        {101, TABLE_SHAPE_IDENTITY, 0},   {102, TABLE_SHAPE_STEP, 0},         {-1, TABLE_SHAPE_STEP, 256},
        {INT32_MAX, TABLE_SHAPE_STEP, 0}, {INT32_MIN, TABLE_SHAPE_STEP, 256},
    };
    for (const Case& c : cases) {
        for (FRMDATATYPE type : kDataTypes) {
            ChannelMapSet set;
            ChannelMapSetCreate(&set);
            // All four levels are equal, so each channel of each type must come out with the same
            // shape and cut, whichever level drives it.
            ThresholdParams params = {0, c.level, c.level, c.level, c.level};
            BuildThresholdMaps(&set, type, &params);
            ComposedTables tables;
            ASSERT_EQ(ComposeTables(&tables, &set, type), 1);
            ASSERT_EQ(tables.channels, BytesPerPixel(type));
            for (int ch = 0; ch < tables.channels; ++ch) {
                EXPECT_EQ(tables.shape[ch], c.shape) << "level " << c.level << " type " << type;
                if (c.shape == TABLE_SHAPE_STEP) {
                    EXPECT_EQ(tables.cut[ch], c.cut) << "level " << c.level;
                }
            }
        }
    }
    ChannelMapSet set;
    ChannelMapSetCreate(&set);
    ComposedTables tables;
    // For these types composing succeeds but yields no channels, so a return of 1 does not by
    // itself mean that there is anything to map.
    for (FRMDATATYPE type : fxtest::kUnlistedTypes) {
        ASSERT_EQ(ComposeTables(&tables, &set, type), 1);
        EXPECT_EQ(tables.channels, 0) << type;
    }
    EXPECT_EQ(ComposeTables(nullptr, &set, FRM_DATATYPE_RGB), 0);
    EXPECT_EQ(ComposeTables(&tables, nullptr, FRM_DATATYPE_RGB), 0);
}

TEST(PixelPlan, BuildChoosesAKernelOrFails) {
    ChannelMapSet set;
    ChannelMapSetCreate(&set);
    PixelPlan plan;
    EXPECT_EQ(PixelPlanBuild(nullptr, &set, FRM_DATATYPE_RGB, PIXEL_KERNEL_AUTO), 0);
    EXPECT_EQ(PixelPlanBuild(&plan, nullptr, FRM_DATATYPE_RGB, PIXEL_KERNEL_AUTO), 0);
    EXPECT_EQ(PixelPlanBuild(&plan, &set, FRM_DATATYPE_RGB, 99), 0);
    EXPECT_EQ(PixelKernelAvailable(99), 0);

    ASSERT_EQ(PixelPlanBuild(&plan, &set, FRM_DATATYPE_RGB, PIXEL_KERNEL_AUTO), 1);
    // AUTO is resolved while building: the plan holds the kernel actually chosen, not the request.
    EXPECT_EQ(plan.kernel, PixelKernelBest());
    EXPECT_TRUE(PixelKernelAvailable(plan.kernel));
#if defined(__x86_64__)
    EXPECT_NE(plan.kernel, PIXEL_KERNEL_TABLE) << "SSE2 is always there on x86-64";
#endif
}

class PixelKernels : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps gtest from running the test body, so a kernel that the processor
        // lacks is reported as skipped and its code is not executed.
        if (!PixelKernelAvailable(GetParam())) GTEST_SKIP() << KernelName(GetParam()) << " not on this processor";
    }

    // The plan for 'set', checked to run the kernel under test unless some
    // table is neither a step nor the identity.
    PixelPlan Plan(const ChannelMapSet& set, FRMDATATYPE type, bool compareTables = true) {
        PixelPlan plan;
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(PixelPlanBuild(&plan, &set, type, GetParam()), 1);
        // One table that is neither a step nor the identity is enough to move the whole plan to
        // the table kernel, whatever kernel was asked for.
        EXPECT_EQ(plan.kernel, compareTables ? GetParam() : PIXEL_KERNEL_TABLE);
        return plan;
    }
};

// Every cut-off 0..256 on every channel (each channel a different one), for
// masters that keep the composed tables steps and one that does not.
TEST_P(PixelKernels, EveryValueAndEveryCutMatchThePlainLoop) {
    enum { Identity, Halved, Scrambled };
    for (int master : {Identity, Halved, Scrambled}) {
        for (FRMDATATYPE type : kDataTypes) {
            std::vector<unsigned char> src = EveryValueLine(type);
            std::vector<uint16_t> ids = ChannelIds(type);
            for (int cut = 0; cut <= 256; ++cut) {
                ChannelMapSet set;
                ChannelMapSetCreate(&set);
                for (int v = 0; v < 256; ++v) {
                    unsigned char* m = Table(set, MAP_MASTER);
                    // The master is applied before the channel's map, and this one never
                    // decreases, so a step stays a step with a moved cut. For channel cut 100, 64
                    // + v / 2 reaches 100 at v = 72. It spans only 64 to 191, so cuts up to 64
                    // turn into all 255 and cuts above 191 into all 0.
                    if (master == Halved) m[v] = (unsigned char)(64 + v / 2);
                    // 167 is odd, so this is a permutation of the 256 values. The values at or
                    // above a cut are then scattered over the table instead of forming its upper
                    // end. Identity has no branch and leaves the master as it was created.
                    if (master == Scrambled) m[v] = (unsigned char)(v * 167 + 13);
                }
                // A scrambled master leaves a step only where the step is a constant.
                bool steps = true;
                for (size_t c = 0; c < ids.size(); ++c) {
                    // There are 257 cuts, so taking the sum modulo 257 lets each channel meet
                    // every cut once over the loop. At cut 200 the four CMYK channels use 200, 32,
                    // 121 and 210.
                    int channelCut = (cut + 89 * (int)c) % 257;
                    SetStep(set, ids[c], channelCut);
                    if (master == Scrambled && channelCut != 0 && channelCut != 256) steps = false;
                }

                PixelPlan plan = Plan(set, type, steps);
                std::vector<unsigned char> expected = Reference(set, type, src, 256);
                std::vector<unsigned char> dst(src.size(), kGuard);
                PixelPlanRun(&plan, src.data(), dst.data(), 256);
                SCOPED_TRACE(testing::Message() << "master " << master << " type " << type << " cut " << cut);
                EXPECT_SAME_BYTES(expected.data(), dst.data(), dst.size());
                // Stops at the first bad combination, which would otherwise be followed by
                // hundreds of similar reports. It also stops after a failed check inside Plan.
                if (HasFailure()) return;
            }
        }
    }
}

// Levels as the effect sets them, mixing steps with the identity (101) and
// the constant tables (above 101, below 0).
TEST_P(PixelKernels, EffectLevelsMatchThePlainLoop) {
    // The first field is not a level; level1 to level4 follow it. The third case puts the
    // identity, both constant tables and a real step into one set, so a CMYK pixel needs all of
    // them at once.
    const ThresholdParams cases[] = {
        {1, 50, 75, 25, 60}, {0, 101, 101, 101, 101},           {0, 101, 102, -1, 50},
        {0, 0, 1, 100, 99},  {0, INT32_MAX, INT32_MIN, 101, 7}, {0, 102, 102, 102, 102},
        {0, -5, -5, -5, -5},
    };
    for (const ThresholdParams& params : cases) {
        for (FRMDATATYPE type : kDataTypes) {
            ChannelMapSet set;
            ChannelMapSetCreate(&set);
            BuildThresholdMaps(&set, type, &params);
            // Each of these levels gives a step or the identity, so the plan must run the kernel
            // under test and may not fall back to the table kernel.
            PixelPlan plan = Plan(set, type);
            std::vector<unsigned char> src = EveryValueLine(type);
            std::vector<unsigned char> expected = Reference(set, type, src, 256);
            std::vector<unsigned char> dst(src.size(), kGuard);
            PixelPlanRun(&plan, src.data(), dst.data(), 256);
            SCOPED_TRACE(testing::Message() << "levels " << params.level1 << " " << params.level2 << " "
                                            << params.level3 << " " << params.level4 << " type " << type);
            EXPECT_SAME_BYTES(expected.data(), dst.data(), dst.size());
        }
    }
}

// Widths 0..300 reach every tail of every vector block; lines start at every
// offset within 32 bytes; guard bytes catch a write out of place.
TEST_P(PixelKernels, EveryWidthAndAlignmentWritesExactlyTheLine) {
    const ThresholdParams stepsOnly = {0, 50, 25, 75, 90};
    // The second set combines a step, the identity and both constant tables, while the first has
    // steps only.
    const ThresholdParams withIdentity = {0, 30, 101, 102, -4};
    for (const ThresholdParams* params : {&stepsOnly, &withIdentity}) {
        for (FRMDATATYPE type : kDataTypes) {
            ChannelMapSet set;
            ChannelMapSetCreate(&set);
            BuildThresholdMaps(&set, type, params);
            PixelPlan plan = Plan(set, type);
            const int bpp = BytesPerPixel(type);
            for (int width = 0; width <= 300; ++width) {
                const size_t bytes = (size_t)width * bpp;
                std::vector<unsigned char> line = NoiseLine(bytes, (unsigned)width * 31u + type);
                std::vector<unsigned char> expected = Reference(set, type, line, width);
                std::vector<unsigned char> srcBuffer(bytes + 64, 0);
                // The destination offset is at most 31, so at least 65 guard bytes follow the
                // line, enough to catch a kernel that stores one whole 32-byte vector too many.
                std::vector<unsigned char> dstBuffer(bytes + 64 + kGuardBytes);
                for (int offset = 0; offset < 32; ++offset) {
                    // 13 is odd, so each destination offset occurs once. It never equals the
                    // source offset, as 12 * offset + 7 is odd and cannot be a multiple of 32.
                    // Source offsets 0, 1 and 2 go with 7, 20 and 1.
                    int dstOffset = (offset * 13 + 7) % 32;
                    // At width 0 the line is empty and its data pointer may be null, which memcpy
                    // does not allow even for zero bytes.
                    if (bytes) std::memcpy(srcBuffer.data() + offset, line.data(), bytes);
                    // Refilled for each offset, or the correct line left by the previous round
                    // could hide bytes that this one failed to write or wrote out of place.
                    std::fill(dstBuffer.begin(), dstBuffer.end(), kGuard);
                    unsigned char* dst = dstBuffer.data() + dstOffset;
                    PixelPlanRun(&plan, srcBuffer.data() + offset, dst, width);

                    long at = FirstDifference(expected.data(), dst, bytes);
                    long outside = -1;
                    for (size_t i = 0; i < dstBuffer.size() && outside < 0; ++i) {
                        bool inLine = i >= (size_t)dstOffset && i < dstOffset + bytes;
                        if (!inLine && dstBuffer[i] != kGuard) outside = (long)i;
                    }
                    // Both results are gathered first and reported in one message, so a failure
                    // tells a wrong value from a write outside the line.
                    if (at >= 0 || outside >= 0) {
                        FAIL() << "type " << type << " width " << width << " offsets " << offset << "/" << dstOffset
                               << ": first wrong byte " << at << ", first byte written outside " << outside;
                    }
                }
            }
        }
    }
}

// The same line in place, and lines that overlap by a few bytes either way,
// give what the plain loop gives over the same bytes.
TEST_P(PixelKernels, SameAndOverlappingLinesMatchThePlainLoop) {
    const ThresholdParams params = {0, 50, 25, 75, 90};
    for (FRMDATATYPE type : kDataTypes) {
        ChannelMapSet set;
        ChannelMapSetCreate(&set);
        BuildThresholdMaps(&set, type, &params);
        PixelPlan plan = Plan(set, type);
        const int width = 150;
        const size_t bytes = (size_t)width * BytesPerPixel(type);
        for (int shift : {0, 1, 3, 17, -1, -4, -33}) {
            // The line starts at 40 with 40 spare bytes behind it, so the shifts from -33 to 17
            // stay inside the buffer.
            std::vector<unsigned char> expected = NoiseLine(bytes + 80, 7u + type);
            std::vector<unsigned char> actual = expected;
            const int srcAt = 40, dstAt = 40 + shift;
            // Reference cannot serve here because it writes to a separate buffer. With the
            // destination just after the source, a loop from the front reads bytes it has already
            // written, so the expected result has to be produced over the same overlap.
            ThresholdRowProc(0, 0, width, expected.data() + srcAt, expected.data() + dstAt, type, nullptr, &set);
            PixelPlanRun(&plan, actual.data() + srcAt, actual.data() + dstAt, width);
            SCOPED_TRACE(testing::Message() << "type " << type << " shift " << shift);
            EXPECT_SAME_BYTES(expected.data(), actual.data(), expected.size());
        }
    }
}

// The names become suffixes, as in Kernels/PixelKernels.EffectLevelsMatchThePlainLoop/Sse2. All
// three kernels are listed on every machine, and SetUp skips those that cannot run.
INSTANTIATE_TEST_SUITE_P(Kernels, PixelKernels,
                         ::testing::Values(PIXEL_KERNEL_TABLE, PIXEL_KERNEL_SSE2, PIXEL_KERNEL_AVX2),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return KernelName(info.param); });

class ThresholdRunRows : public ::testing::Test {
protected:
    void SetUp() override {
        run = ThresholdRunCreate();
        ASSERT_NE(run, nullptr);
    }
    void TearDown() override {
        MemoryBlockFree(run);
        // An allocation fault armed by a test must not reach the next one, whose SetUp allocates a
        // run.
        win32::testkit::ClearAllocFaults();
    }
    ThresholdRun* run = nullptr;
};

TEST_F(ThresholdRunRows, RowsMatchThePlainLoopPreparedOrNot) {
    const ThresholdParams params = {0, 40, 60, 80, 20};
    // The map set is the first member, so the address of a run is also the address of its set, and
    // code that expects a ChannelMapSet can be handed a run.
    EXPECT_EQ(reinterpret_cast<void*>(run), reinterpret_cast<void*>(&run->set));
    // Prepared for RGB, for CMYK, and not at all: a run that could not be
    // prepared (no such kernel) still maps rows.
    const struct {
        FRMDATATYPE type;
        int32_t kernel;
    } preparations[] = {
        {FRM_DATATYPE_RGB, PIXEL_KERNEL_AUTO}, {FRM_DATATYPE_CMYK, PIXEL_KERNEL_AUTO}, {FRM_DATATYPE_RGB, 99}};
    for (const auto& preparation : preparations) {
        const int32_t prepared = preparation.kernel == 99 ? -1 : preparation.type;
        BuildThresholdMaps(&run->set, FRM_DATATYPE_RGB, &params);
        // RGB and CMYK drive different channel maps, so one set can hold both. The maps are
        // finished before the run is prepared from them.
        BuildThresholdMaps(&run->set, FRM_DATATYPE_CMYK, &params);
        EXPECT_EQ(ThresholdRunPrepare(run, preparation.type, preparation.kernel), prepared < 0 ? 0 : 1);
        // Rows of all three types go through each preparation, so a row whose type is not the
        // prepared one must still come out right.
        for (FRMDATATYPE type : {FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK, FRM_DATATYPE_GREY}) {
            const int width = 77;
            std::vector<unsigned char> src = NoiseLine((size_t)width * BytesPerPixel(type), 99u);
            std::vector<unsigned char> expected = Reference(run->set, type, src, width);
            std::vector<unsigned char> dst(src.size(), kGuard);
            // Reference uses position 0, 0 and this call 5, 9, so equal bytes also show that the
            // position does not affect the result.
            ThresholdRunRowProc(5, 9, width, src.data(), dst.data(), type, nullptr, run);
            SCOPED_TRACE(testing::Message() << "prepared " << prepared << " row type " << type);
            EXPECT_SAME_BYTES(expected.data(), dst.data(), dst.size());
        }
    }
}

TEST_F(ThresholdRunRows, RowsThatAreNotMappedWriteNothing) {
    const ThresholdParams params = {0, 40, 60, 80, 20};
    BuildThresholdMaps(&run->set, FRM_DATATYPE_RGB, &params);
    std::vector<unsigned char> src = NoiseLine(64, 5u);
    const FRMDATATYPE rgb = FRM_DATATYPE_RGB, two = FRMDATATYPE(2), seven = FRMDATATYPE(7);
    struct Case {
        FRMDATATYPE prepared, type;
        int32_t width;
        bool srcLine, runData;
    } cases[] = {
        {rgb, rgb, 0, true, true},     {rgb, rgb, -4, true, true}, {rgb, FRMDATATYPE(-1), 8, true, true},
        {rgb, rgb, 8, false, true},    {rgb, rgb, 8, true, false}, {two, two, 8, true, true},
        {seven, seven, 8, true, true}, {rgb, two, 8, true, true},
    };
    for (const Case& c : cases) {
        // The result is not checked, since some of these types have no maps; what matters is that
        // the row call afterwards leaves the destination alone.
        ThresholdRunPrepare(run, c.prepared, PIXEL_KERNEL_AUTO);
        std::vector<unsigned char> dst(64, kGuard);
        ThresholdRunRowProc(0, 0, c.width, c.srcLine ? src.data() : nullptr, dst.data(), c.type, nullptr,
                            c.runData ? run : nullptr);
        // Comparing with 64 fresh guard bytes covers the whole buffer, not just the width that the
        // case names.
        EXPECT_EQ(FirstDifference(std::vector<unsigned char>(64, kGuard).data(), dst.data(), dst.size()), -1)
            << "prepared " << c.prepared << " type " << c.type << " width " << c.width;
    }
    ThresholdRunRowProc(0, 0, 8, src.data(), nullptr, FRM_DATATYPE_RGB, nullptr, run);  // no destination: no crash
}

TEST_F(ThresholdRunRows, CreateFailsCleanlyWhenOutOfMemory) {
    // Counted after SetUp, so the fixture's own run is already included and only a block left by
    // the failing call would change the number.
    size_t before = win32::testkit::LiveGlobalBlocks();
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(ThresholdRunCreate(), nullptr);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), before);
    EXPECT_EQ(ThresholdRunPrepare(nullptr, FRM_DATATYPE_RGB, PIXEL_KERNEL_AUTO), 0);
}

// The whole run: every row of a working rectangle that starts off a pixel
// boundary of the buffers, as the plain loop gives it over the same maps, and
// nothing outside the rectangle.
TEST(ApplyThresholdRows, EveryRowMatchesThePlainLoopOverTheSameMaps) {
    const ThresholdParams cases[] = {{0, 50, 25, 75, 90}, {0, 30, 101, 102, -4}};
    for (const ThresholdParams& params : cases) {
        for (FRMDATATYPE type : kDataTypes) {
            const int width = 133, height = 5, bpp = BytesPerPixel(type);
            // All four edges are inclusive: columns 3 to 130 are 128 pixels and rows 1 to 4 are
            // four rows. Row 0 and the columns on either side remain as a border that must not
            // change. In RGB the line starts at byte 9.
            const WorkRect rect = {3, 1, 130, 4};
            kelfrm::MemoryFrame src(width, height, type);
            kelfrm::MemoryFrame dst(width, height, type);
            src.Bytes() = NoiseLine(src.Bytes().size(), 3u + type);
            std::fill(dst.Bytes().begin(), dst.Bytes().end(), kGuard);

            ChannelMapSet set;
            ChannelMapSetCreate(&set);
            BuildThresholdMaps(&set, type, &params);
            // Copied while the destination holds only guard bytes, so everything outside the
            // rectangle is expected to stay that way.
            std::vector<unsigned char> expected = dst.Bytes();
            for (int y = rect.top; y <= rect.bottom; ++y) {
                // The source's stride also serves for the expected bytes, which is right because
                // both frames have the same size and type.
                size_t at = (size_t)y * src.Stride() + (size_t)rect.left * bpp;
                ThresholdRowProc(rect.left, y, rect.right - rect.left + 1, src.Bytes().data() + at,
                                 expected.data() + at, type, nullptr, &set);
            }

            fxtest::ProgressLog log;
            EffectRecord record = fxtest::MakeRecord(&src, &dst, type, rect, &log);
            // ApplyThreshold receives only the levels and builds its own maps; the set above
            // serves the expected rows alone.
            ASSERT_EQ(ApplyThreshold(&record, &params), 1);
            // Four progress calls for a rectangle of four rows.
            EXPECT_EQ(log.calls.size(), 4u);
            // The record must not keep a pointer to the run's working data after the call returns.
            EXPECT_EQ(record.privateData, nullptr);
            SCOPED_TRACE(testing::Message() << "type " << type << " level1 " << params.level1);
            EXPECT_SAME_BYTES(expected.data(), dst.Bytes().data(), expected.size());
        }
    }
}

}  // namespace
