// The tone map's reset, flip and table build.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "tonemap/tone_map.h"

namespace {

// Checks the curve that turns 256 input values into a table. ToneMapReset lays the points on a
// diagonal and clears the settings, ToneMapFlip mirrors points and offset, and ToneMapBuild
// computes the table from points and settings. The usual path is to take a map from ResetMap,
// change a setting or the points, build, and compare the table with an expected function. A
// changed setting has no effect on the table until the map is built.
ToneMap ResetMap(int count = 11, int flipped = 0) {
    ToneMap map;
    std::memset(&map, 0xCD, sizeof map);
    // ToneMapReset keeps the old flag when its last argument is negative, so the field must not be
    // left holding the fill pattern.
    map.flipped = 0;
    ToneMapReset(&map, count, flipped);
    return map;
}

// Every entry of the table against a one-line oracle.
void ExpectTable(const ToneMap& map, const std::function<int(int)>& oracle, const char* what) {
    // ASSERT stops at the first wrong entry, so a bad table gives one message and not 256.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(map.table[v], oracle(v)) << what << ": entry " << v;
}

// Tenths of 255 with halves rounded up: 25.5 gives 26 and 76.5 gives 77.
const int kDiagonal[11] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
// 255 minus the diagonal read backwards. The halves now come out rounded down, as in 255 - 230 =
// 25, so the odd positions differ by one from the plain diagonal.
const int kFlippedDiagonal[11] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};

TEST(ToneMap, ResetGivesTheDiagonalAndTheIdentity) {
    for (int flipped : {0, 1}) {
        ToneMap map = ResetMap(11, flipped);
        EXPECT_EQ(map.pointCount, 11);
        EXPECT_EQ(map.flipped, flipped);
        EXPECT_EQ(map.levels, 256);
        // Joined with OR, the fields give 0 only if each of them is 0.
        EXPECT_EQ(map.invert | map.threshold | map.contrast | map.offset | map.inputStretch, 0);
        for (int i = 0; i < 11; ++i) {
            // The points are the plain diagonal for both values of flipped: a reset stores the
            // flag but does not mirror anything.
            EXPECT_EQ(map.points[i].x, kDiagonal[i]);
            EXPECT_EQ(map.points[i].y, kDiagonal[i]);
        }
        // Points past the count are cleared as well, or they would still hold the 0xCD fill.
        EXPECT_EQ(map.points[11].x | map.points[11].y | map.points[12].x | map.points[12].y, 0);
        ExpectTable(
            map, [](int v) { return v; }, "identity");
    }
}

TEST(ToneMap, ResetKeepsFlippedForANegativeArgument) {
    ToneMap map = ResetMap(11, 1);
    map.contrast = 30;
    ToneMapReset(&map, 11, -1);
    // Only the flag survives the negative argument; the contrast set above goes back to 0.
    EXPECT_EQ(map.flipped, 1);
    EXPECT_EQ(map.contrast, 0);
    ToneMap single = ResetMap(1, 0);
    EXPECT_EQ(single.points[0].x, 0);
    ExpectTable(
        single, [](int) { return 0; }, "one point at 0 is flat");
}

TEST(ToneMap, FlipMirrorsAndTwoFlipsRestore) {
    ToneMap map = ResetMap();
    ToneMapFlip(&map);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(map.points[i].x, kFlippedDiagonal[i]);
        EXPECT_EQ(map.points[i].y, kFlippedDiagonal[i]);
    }
    // An odd count with distinct points: the middle pair stays in place, mirrored.
    ToneMap odd = ResetMap(3);
    odd.points[0] = {10, 20};
    odd.points[1] = {100, 90};
    odd.points[2] = {200, 250};
    odd.offset = 7;
    ToneMap before = odd;
    ToneMapFlip(&odd);
    // The first point comes from the last one, (255 - 200, 255 - 250) = (55, 5). This keeps the
    // points in rising order of x after the mirroring.
    EXPECT_EQ(odd.points[0].x, 55);
    EXPECT_EQ(odd.points[0].y, 5);
    EXPECT_EQ(odd.points[1].x, 155);
    EXPECT_EQ(odd.points[1].y, 165);
    EXPECT_EQ(odd.points[2].x, 245);
    EXPECT_EQ(odd.points[2].y, 235);
    EXPECT_EQ(odd.offset, -7);
    ToneMapFlip(&odd);
    // Whole structures are compared, so two flips may not leave a trace in any field.
    EXPECT_EQ(std::memcmp(&odd, &before, sizeof odd), 0);
}

TEST(ToneMap, ThresholdCutOracleForEveryThreshold) {
    for (int threshold = -5; threshold <= 110; ++threshold) {
        ToneMap map = ResetMap();
        map.threshold = threshold;
        ToneMapBuild(&map);
        // The threshold is a percentage of 255, rounded. Threshold 0 means no cut at all, and is
        // not the same as a cut at 0, which would turn the whole table to 255.
        int cut = (threshold * 255 + 50) / 100;
        if (threshold == 0) {
            ExpectTable(
                map, [](int v) { return v; }, "threshold 0");
        } else {
            ExpectTable(
                map, [cut](int v) { return v < cut ? 0 : 255; }, "threshold");
        }
    }
}

TEST(ToneMap, ThresholdCutAtTheEdgesOfTheRange) {
    const struct {
        int32_t threshold;
        // Wider than the threshold, because multiplying a large one by 255 does not fit in 32
        // bits.
        int64_t cut;
        // The first entry that holds 255, which is the cut limited to 0..256. For threshold 101
        // the cut is 258, so the value is 256 and the whole table is 0; for -1 the cut is -2 and
        // the whole table is 255.
        int first255;
    } cases[] = {
        {51, 130, 130},
        {100, 255, 255},
        {1, 3, 3},
        {101, 258, 256},
        {-1, -2, 0},
        {INT32_MAX, (int64_t(INT32_MAX) * 255 + 50) / 100, 256},
        {INT32_MIN, (int64_t(INT32_MIN) * 255 + 50) / 100, 0},
        {8421505, 21474838, 256},  // where 32-bit arithmetic would overflow
    };
    for (const auto& c : cases) {
        // 8421505 * 255 is 2147483775, just 128 above the largest 32-bit integer, so this row
        // fails if the product is formed in 32 bits.
        EXPECT_EQ(ToneMapThresholdCut(c.threshold), c.cut) << c.threshold;
        ToneMap map = ResetMap();
        map.threshold = c.threshold;
        ToneMapBuild(&map);
        ExpectTable(
            map, [&](int v) { return v < c.first255 ? 0 : 255; }, "cut");
    }
}

TEST(ToneMap, FlippedMapThresholdsLikeAnUnflippedOne) {
    ToneMap map = ResetMap();
    map.flipped = 1;
    ToneMapFlip(&map);
    // Copied after the flip, to show that a build leaves the points and the offset in their
    // mirrored form.
    ToneMap stored = map;
    map.threshold = 51;
    ToneMapBuild(&map);
    ExpectTable(
        map, [](int v) { return v < 130 ? 0 : 255; }, "flipped, threshold 51");
    EXPECT_EQ(std::memcmp(map.points, stored.points, sizeof map.points), 0);
    EXPECT_EQ(map.offset, stored.offset);
}

// A setting and the table it should give. The members are plain function pointers, so the lambdas
// in the table cannot capture anything.
struct BuildCase {
    const char* what;
    void (*set)(ToneMap&);
    int (*oracle)(int);
};

TEST(ToneMap, SettingsOnTheIdentity) {
    // The offset is a percentage of 255 taken off the output: 50 lowers it by 128 and -10 raises
    // it by 26, with the result held in 0..255. A contrast beyond 100 either way is ignored and
    // not clamped, and a level count below 2 gives a flat 128.
    const BuildCase cases[] = {
        {"contrast -100", [](ToneMap& m) { m.contrast = -100; }, [](int) { return 128; }},
        {"contrast 100", [](ToneMap& m) { m.contrast = 100; }, [](int v) { return v < 128 ? 0 : 255; }},
        {"contrast 101", [](ToneMap& m) { m.contrast = 101; }, [](int v) { return v; }},
        {"contrast -101", [](ToneMap& m) { m.contrast = -101; }, [](int v) { return v; }},
        {"offset 50", [](ToneMap& m) { m.offset = 50; }, [](int v) { return v >= 128 ? v - 128 : 0; }},
        {"offset -10", [](ToneMap& m) { m.offset = -10; }, [](int v) { return v + 26 > 255 ? 255 : v + 26; }},
        {"offset INT_MAX", [](ToneMap& m) { m.offset = INT32_MAX; }, [](int) { return 0; }},
        {"offset INT_MIN", [](ToneMap& m) { m.offset = INT32_MIN; }, [](int) { return 255; }},
        {"invert", [](ToneMap& m) { m.invert = 1; }, [](int v) { return 255 - v; }},
        {"levels 2", [](ToneMap& m) { m.levels = 2; }, [](int v) { return v < 128 ? 0 : 255; }},
        {"levels 1", [](ToneMap& m) { m.levels = 1; }, [](int) { return 128; }},
        {"levels 0", [](ToneMap& m) { m.levels = 0; }, [](int) { return 128; }},
        {"levels 4", [](ToneMap& m) { m.levels = 4; },
         [](int v) {
             // Four bands of 64 inputs: 0..63 give 0, 64..127 give 85, 128..191 give 171 and the
             // rest 255.
             const int b[] = {0, 85, 171, 255};
             return b[v / 64];
         }},
        {"levels 256", [](ToneMap& m) { m.levels = 256; }, [](int v) { return v; }},
    };
    for (const BuildCase& c : cases) {
        // A new map for each case, so that one setting cannot carry over into the next.
        ToneMap map = ResetMap();
        c.set(map);
        ToneMapBuild(&map);
        ExpectTable(map, c.oracle, c.what);
    }
}

TEST(ToneMap, NegativeContrastPullsTowardsMiddleGrey) {
    ToneMap map = ResetMap();
    map.contrast = -50;
    ToneMapBuild(&map);
    // Contrast -50 halves the distance to 128: 0 moves to 64, and 255 moves to 191.5, which rounds
    // to 192.
    EXPECT_EQ(map.table[0], 64);
    EXPECT_EQ(map.table[128], 128);
    EXPECT_EQ(map.table[255], 192);
    for (int v = 1; v < 256; ++v) EXPECT_GE(map.table[v], map.table[v - 1]) << v;
}

TEST(ToneMap, FlippedMapUsesItsUnmirroredOffset) {
    ToneMap map = ResetMap(11, 1);
    map.offset = -50;  // stored mirrored: the curve's offset is 50
    ToneMapBuild(&map);
    // The sign is turned round for the calculation only; the stored offset has to come out of the
    // build unchanged.
    EXPECT_EQ(map.offset, -50);
    ExpectTable(
        map, [](int v) { return v >= 128 ? v - 128 : 0; }, "flipped offset");
    // The most negative offset mirrors onto itself rather than overflowing.
    map.offset = INT32_MIN;
    ToneMapBuild(&map);
    EXPECT_EQ(map.offset, INT32_MIN);
    ExpectTable(
        map, [](int) { return 255; }, "flipped INT_MIN offset");
}

TEST(ToneMap, ContrastFiftyClipsBothEnds) {
    ToneMap map = ResetMap();
    map.contrast = 50;
    ToneMapBuild(&map);
    // Contrast 50 doubles the distance to 128, so 64 reaches 0 and 192 would reach 256 and is cut
    // to 255. Inputs further out stay at those limits.
    for (int v = 0; v <= 64; ++v) EXPECT_EQ(map.table[v], 0) << v;
    for (int v = 192; v <= 255; ++v) EXPECT_EQ(map.table[v], 255) << v;
    EXPECT_EQ(map.table[128], 128);
}

TEST(ToneMap, PointLeftOfThePreviousWritesNothingAndTheNextStepStartsFromIt) {
    ToneMap map = ResetMap(3);
    map.points[0] = {0, 0};
    map.points[1] = {200, 200};
    map.points[2] = {100, 0};  // left of 200: its step writes nothing
    ToneMapBuild(&map);
    // 0..200 on the diagonal; the closing step runs from (100, 0) to (255, 0).
    for (int v = 0; v < 100; ++v) EXPECT_EQ(map.table[v], v) << v;
    // Entries 100 to 200 were first written by the rising step and are then overwritten by the
    // closing one, so the later step wins where two overlap.
    for (int v = 100; v <= 255; ++v) EXPECT_EQ(map.table[v], 0) << v;
}

TEST(ToneMap, StepCurveAndFlatEnds) {
    ToneMap map = ResetMap(2);
    map.points[0] = {50, 10};
    map.points[1] = {150, 210};
    ToneMapBuild(&map);
    // Inputs left of the first point take its output, and those right of the last point take that
    // one's, here 10 and 210.
    EXPECT_EQ(map.table[0], 10);
    EXPECT_EQ(map.table[50], 10);
    // Between the points the output rises by 200 over 100 inputs, so input 100 gives 10 + 50 * 2 =
    // 110.
    EXPECT_EQ(map.table[100], 110);
    EXPECT_EQ(map.table[150], 210);
    EXPECT_EQ(map.table[255], 210);
}

TEST(ToneMap, InputStretchFillsTheRange) {
    ToneMap map = ResetMap();
    // The inputs cover only 50..150. Stretching spreads them over 0..255, so the middle point at
    // 100 moves to about 128, where its output is 128 too.
    for (int i = 0; i < 11; ++i) map.points[i] = {50 + i * 10, kDiagonal[i]};
    map.inputStretch = 1;
    ToneMapBuild(&map);
    EXPECT_EQ(map.table[0], 0);
    EXPECT_EQ(map.table[255], 255);
    EXPECT_EQ(map.table[128], 128);
    // All eleven inputs at one x: no division by zero, and the table is still written.
    for (int i = 0; i < 11; ++i) map.points[i].x = 90;
    ToneMapBuild(&map);
    EXPECT_EQ(map.table[255], 255);
}

}  // namespace
