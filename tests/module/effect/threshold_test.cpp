// Threshold application: level table, worked examples, every byte against
// an oracle, guard bytes, unsupported types, failure and stopping.
#include <gtest/gtest.h>

#include <climits>

#include "effect/apply_threshold.h"
#include "effect/threshold.h"
#include "platform/win32/testkit/faults.h"
#include "support/memory_block.h"
#include "test_frames.h"

namespace {

using fxtest::kDataTypes;
using fxtest::kUnlistedTypes;
using fxtest::MakeRecord;
using fxtest::ProgressLog;
using kelfrm::MemoryFrame;

const unsigned char kGuard = 0xA5;

// The cut-off the plain 32-bit rules give, where they do not overflow.
int64_t OracleCut(int64_t level) {
    int64_t threshold = level == 0 ? 100 : 101 - level;
    return (threshold * 255 + 50) / 100;
}

// What a channel value becomes at a level: 101 copies it unchanged.
int Oracle(int64_t level, int v) {
    if (level == 101) return v;
    return v < OracleCut(level) ? 0 : 255;
}

ThresholdParams Params(int32_t l1, int32_t l2, int32_t l3, int32_t l4) {
    ThresholdParams p;
    p.locked = 0;
    p.level1 = l1;
    p.level2 = l2;
    p.level3 = l3;
    p.level4 = l4;
    return p;
}

// Fills a source frame with every byte value in turn, and the destination
// with a pattern; the stride leaves guard bytes after each row.
struct Frames {
    Frames(int width, int height, FRMDATATYPE type, int guardBytes)
        : src(width, height, type, width * kelfrm::BytesPerPixel(type) + guardBytes),
          dst(width, height, type, width * kelfrm::BytesPerPixel(type) + guardBytes) {
        for (size_t i = 0; i < src.Bytes().size(); ++i) src.Bytes()[i] = static_cast<unsigned char>(i);
        std::fill(dst.Bytes().begin(), dst.Bytes().end(), kGuard);
        rowBytes = width * kelfrm::BytesPerPixel(type);
    }
    MemoryFrame src;
    MemoryFrame dst;
    int rowBytes;
};

TEST(ThresholdLevels, LevelTableGivesTheDocumentedCutOffs) {
    const struct {
        int level, threshold, cut;
    } table[] = {
        {0, 100, 255}, {1, 100, 255}, {10, 91, 232}, {25, 76, 194}, {50, 51, 130},
        {75, 26, 66},  {90, 11, 28},  {99, 2, 5},    {100, 1, 3},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ThresholdForLevel(row.level), row.threshold) << row.level;
        EXPECT_EQ(ToneMapThresholdCut(ThresholdForLevel(row.level)), row.cut) << row.level;
    }
}

TEST(ThresholdLevels, EveryLevelMapsEveryValueAsTheOracleSays) {
    // All 256 grey values against the oracle, over every level 0..110, the
    // negative ones near 0 and the 32-bit extremes.
    std::vector<int64_t> levels = {
        -3, -2, -1, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, -2147483546, -2147483547, 8421606, -8421403};
    for (int level = 0; level <= 110; ++level) levels.push_back(level);
    for (int64_t level : levels) {
        Frames f(256, 1, FRM_DATATYPE_GREY, 3);
        ProgressLog log;
        EffectRecord record = MakeRecord(&f.src, &f.dst, FRM_DATATYPE_GREY, {0, 0, 255, 0}, &log);
        ThresholdParams p = Params(static_cast<int32_t>(level), 50, 50, 50);
        ASSERT_EQ(ApplyThreshold(&record, &p), 1);
        for (int v = 0; v < 256; ++v) {
            int expected = level < 0 ? 0 : (level > 101 ? 255 : Oracle(level, v));
            ASSERT_EQ(f.dst.Row(0)[v], expected) << "level " << level << " value " << v;
        }
        for (int g = 256; g < 259; ++g) ASSERT_EQ(f.dst.Row(0)[g], kGuard);
        if (level >= 0 && level <= 1000) {
            for (int v = 0; v < 256; ++v) ASSERT_EQ(f.dst.Row(0)[v], Oracle(level, v)) << level;
        }
    }
}

TEST(ThresholdApply, WorkedExamples) {
    const struct {
        FRMDATATYPE type;
        ThresholdParams params;
        std::vector<unsigned char> in, out;
    } cases[] = {
        {FRM_DATATYPE_RGB, Params(50, 25, 75, 0), {100, 200, 129}, {255, 255, 0}},
        {FRM_DATATYPE_CMYK, Params(50, 50, 50, 50), {130, 129, 0, 255}, {255, 0, 0, 255}},
        {FRM_DATATYPE_GREY, Params(100, 0, 0, 0), {0, 2, 3, 200}, {0, 0, 255, 255}},
        {FRM_DATATYPE_GREY_ALT, Params(100, 0, 0, 0), {0, 2, 3, 200}, {0, 0, 255, 255}},
        // RGB ignores level4; grey ignores levels 2 to 4.
        {FRM_DATATYPE_RGB, Params(50, 50, 50, -5), {130, 130, 130}, {255, 255, 255}},
        {FRM_DATATYPE_GREY, Params(50, -5, -5, -5), {129, 130}, {0, 255}},
        // Level 101 leaves the channel as it was.
        {FRM_DATATYPE_RGB, Params(101, 101, 0, 0), {17, 77, 254}, {0, 77, 254}},
    };
    for (const auto& c : cases) {
        int bpp = kelfrm::BytesPerPixel(c.type);
        int width = static_cast<int>(c.in.size()) / bpp;
        MemoryFrame src(width, 1, c.type), dst(width, 1, c.type);
        std::copy(c.in.begin(), c.in.end(), src.Row(0));
        ProgressLog log;
        EffectRecord record = MakeRecord(&src, &dst, c.type, {0, 0, width - 1, 0}, &log);
        ThresholdParams params = c.params;
        EXPECT_EQ(ApplyThreshold(&record, &params), 1);
        EXPECT_EQ(std::vector<unsigned char>(dst.Row(0), dst.Row(0) + c.in.size()), c.out) << "type " << c.type;
    }
}

TEST(ThresholdApply, EveryChannelOfRgbAndCmykAgainstTheOracle) {
    const struct {
        FRMDATATYPE type;
        ThresholdParams params;
        int levels[4];
    } cases[] = {
        {FRM_DATATYPE_RGB, Params(10, 60, 90, 0), {90, 60, 10, 0}},  // bytes blue, green, red: level3, level2, level1
        {FRM_DATATYPE_CMYK, Params(10, 60, 90, 33), {10, 60, 90, 33}},
    };
    for (const auto& c : cases) {
        int bpp = kelfrm::BytesPerPixel(c.type);
        Frames f(256, 2, c.type, 5);
        // Each channel of row 0 walks all 256 values.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < bpp; ++k) f.src.Row(0)[i * bpp + k] = static_cast<unsigned char>(i + 37 * k);
        ProgressLog log;
        EffectRecord record = MakeRecord(&f.src, &f.dst, c.type, {0, 0, 255, 1}, &log);
        ThresholdParams params = c.params;
        ASSERT_EQ(ApplyThreshold(&record, &params), 1);
        for (int y = 0; y < 2; ++y) {
            for (int i = 0; i < 256 * bpp; ++i) {
                int v = f.src.Row(y)[i];
                ASSERT_EQ(f.dst.Row(y)[i], Oracle(c.levels[i % bpp], v)) << "type " << c.type << " byte " << i;
            }
            for (int g = 0; g < 5; ++g) ASSERT_EQ(f.dst.Row(y)[f.rowBytes + g], kGuard);
        }
    }
}

TEST(ThresholdApply, OnlyTheWorkingRectangleChanges) {
    Frames f(10, 6, FRM_DATATYPE_RGB, 4);
    ProgressLog log;
    EffectRecord record = MakeRecord(&f.src, &f.dst, FRM_DATATYPE_RGB, {2, 1, 6, 3}, &log);
    ThresholdParams params = Params(50, 50, 50, 50);
    ASSERT_EQ(ApplyThreshold(&record, &params), 1);
    for (int y = 0; y < 6; ++y) {
        for (int i = 0; i < f.dst.Stride(); ++i) {
            bool inside = y >= 1 && y <= 3 && i >= 2 * 3 && i < 7 * 3;
            int expected = inside ? Oracle(50, f.src.Row(y)[i]) : kGuard;
            ASSERT_EQ(f.dst.Row(y)[i], expected) << "row " << y << " byte " << i;
        }
    }
}

TEST(ThresholdApply, UnsupportedTypesWalkEveryRowAndWriteNothing) {
    for (FRMDATATYPE type : kUnlistedTypes) {
        Frames f(4, 3, type, 2);
        ProgressLog log;
        EffectRecord record = MakeRecord(&f.src, &f.dst, type, {0, 0, 3, 2}, &log);
        ThresholdParams params = Params(50, 50, 50, 50);
        EXPECT_EQ(ApplyThreshold(&record, &params), 1) << type;
        EXPECT_EQ(log.calls.size(), 3u) << type;
        for (unsigned char b : f.dst.Bytes()) ASSERT_EQ(b, kGuard) << type;
    }
}

TEST(ThresholdApply, StoppedRunKeepsRowsDoneAndRestoresPrivateData) {
    Frames f(4, 5, FRM_DATATYPE_GREY, 0);
    ProgressLog log;
    log.stopAt = 2;
    EffectRecord record = MakeRecord(&f.src, &f.dst, FRM_DATATYPE_GREY, {0, 0, 3, 4}, &log);
    ThresholdParams params = Params(50, 0, 0, 0);
    record.privateData = &params;
    size_t blocks = win32::testkit::LiveGlobalBlocks();
    EXPECT_EQ(ApplyThreshold(&record, &params), 0);
    EXPECT_EQ(record.privateData, &params);
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(f.dst.Row(y)[x], y < 2 ? Oracle(50, f.src.Row(y)[x]) : kGuard) << y << "," << x;
}

TEST(ThresholdApply, MapSetAllocationFailureTouchesNothing) {
    Frames f(4, 2, FRM_DATATYPE_GREY, 0);
    ProgressLog log;
    EffectRecord record = MakeRecord(&f.src, &f.dst, FRM_DATATYPE_GREY, {0, 0, 3, 1}, &log);
    ThresholdParams params = Params(50, 0, 0, 0);
    record.privateData = &params;
    size_t blocks = win32::testkit::LiveGlobalBlocks();
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(ApplyThreshold(&record, &params), 0);
    win32::testkit::ClearAllocFaults();
    EXPECT_EQ(record.privateData, &params);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks);
    for (unsigned char b : f.dst.Bytes()) EXPECT_EQ(b, kGuard);
}

TEST(ThresholdRowProc, StepTablesAtEveryCutOffForEveryType) {
    ChannelMapSet* set = ChannelMapSetCreate(nullptr);
    ASSERT_NE(set, nullptr);
    const struct {
        FRMDATATYPE type;
        uint16_t maps[4];
    } types[] = {
        {FRM_DATATYPE_GREY, {MAP_BLACK}},
        {FRM_DATATYPE_GREY_ALT, {MAP_BLACK}},
        {FRM_DATATYPE_RGB, {MAP_BLUE, MAP_GREEN, MAP_RED}},
        {FRM_DATATYPE_CMYK, {MAP_CYAN, MAP_MAGENTA, MAP_YELLOW, MAP_BLACK}},
    };
    for (const auto& t : types) {
        int bpp = kelfrm::BytesPerPixel(t.type);
        std::vector<unsigned char> src(256 * bpp), dst(256 * bpp + 2);
        for (int i = 0; i < 256 * bpp; ++i) src[i] = static_cast<unsigned char>(i / bpp);
        for (int cut = 0; cut <= 256; ++cut) {
            // Each channel its own cut, so that a swapped table shows.
            for (int k = 0; k < bpp; ++k) {
                int channelCut = (cut + 40 * k) % 257;
                unsigned char* table = set->maps[t.maps[k] - MAP_MASTER].table;
                for (int v = 0; v < 256; ++v) table[v] = v < channelCut ? 0 : 255;
            }
            std::fill(dst.begin(), dst.end(), kGuard);
            ThresholdRowProc(0, 0, 256, src.data(), dst.data(), t.type, nullptr, set);
            for (int i = 0; i < 256 * bpp; ++i) {
                int channelCut = (cut + 40 * (i % bpp)) % 257;
                ASSERT_EQ(dst[i], src[i] < channelCut ? 0 : 255)
                    << "type " << t.type << " cut " << channelCut << " value " << int(src[i]);
            }
            ASSERT_EQ(dst[256 * bpp], kGuard);
            ASSERT_EQ(dst[256 * bpp + 1], kGuard);
        }
    }
    MemoryBlockFree(set);
}

TEST(ThresholdRowProc, GreyAndRgbGoThroughTheMasterMirroredCmykDirectly) {
    ChannelMapSet* set = ChannelMapSetCreate(nullptr);
    ASSERT_NE(set, nullptr);
    unsigned char* master = set->maps[0].table;
    for (int v = 0; v < 256; ++v) master[v] = static_cast<unsigned char>(v < 200 ? v + 50 : 255);
    std::vector<unsigned char> src(256 * 4), dst(256 * 4);
    for (int i = 0; i < 256 * 4; ++i) src[i] = static_cast<unsigned char>(i / 4);
    for (FRMDATATYPE type : {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK}) {
        int bpp = kelfrm::BytesPerPixel(type);
        ThresholdRowProc(0, 0, 256, src.data(), dst.data(), type, nullptr, set);
        for (int i = 0; i < 256 * bpp; ++i) {
            int v = src[i];
            int expected = type == FRM_DATATYPE_CMYK ? master[v] : 255 - master[255 - v];
            ASSERT_EQ(dst[i], expected) << "type " << type << " value " << v;
        }
    }
    MemoryBlockFree(set);
}

TEST(ThresholdRowProc, WritesNothingWithoutWorkOrAKnownType) {
    ChannelMapSet* set = ChannelMapSetCreate(nullptr);
    ASSERT_NE(set, nullptr);
    unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        int width;
        FRMDATATYPE type;
    } cases[] = {
        {0, FRM_DATATYPE_GREY}, {-3, FRM_DATATYPE_RGB}, {2, FRMDATATYPE(-1)}, {2, FRMDATATYPE(2)}, {2, FRMDATATYPE(7)}};
    for (const auto& c : cases) {
        unsigned char dst[8];
        std::memset(dst, kGuard, sizeof dst);
        ThresholdRowProc(0, 0, c.width, src, dst, c.type, nullptr, set);
        for (unsigned char b : dst) EXPECT_EQ(b, kGuard) << c.width << "/" << c.type;
    }
    // With identity tables every supported type copies exactly width pixels.
    for (FRMDATATYPE type : kDataTypes) {
        unsigned char dst[9];
        std::memset(dst, kGuard, sizeof dst);
        int bpp = kelfrm::BytesPerPixel(type);
        ThresholdRowProc(0, 0, 8 / bpp, src, dst, type, nullptr, set);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(dst[i], i < (8 / bpp) * bpp ? src[i] : kGuard) << type << ":" << i;
    }
    MemoryBlockFree(set);
}

}  // namespace
