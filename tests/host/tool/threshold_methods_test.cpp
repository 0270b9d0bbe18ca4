// Every threshold method against an independent implementation: exactly on
// small histograms made to show each method's cases, and to within one
// level on the histograms of real photographs (threshold_expectations.inc,
// made by make_threshold_expectations.py).
#include <gtest/gtest.h>

#include <cstdlib>

#include "levels.h"
#include "threshold_methods.h"

namespace {

using fxhost::Histogram;
using fxhost::ThresholdMethod;

struct ThresholdCase {
    const char* name;
    Histogram histogram;
    int expected[8];  // each method's t in ThresholdMethods() order; -1 for no answer
};

#include "threshold_expectations.inc"

int Found(ThresholdMethod method, const Histogram& histogram) {
    std::optional<int> t = fxhost::MethodThreshold(method, histogram);
    return t ? *t : -1;
}

TEST(ThresholdMethods, SmallHistogramsGiveTheReferenceThresholds) {
    for (const ThresholdCase& c : kSmallHistograms) {
        int m = 0;
        for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods()) {
            EXPECT_EQ(Found(method.method, c.histogram), c.expected[m]) << c.name << ", " << method.name;
            ++m;
        }
    }
}

// The level each method's threshold maps to, within one of the level the
// reference's threshold maps to.
TEST(ThresholdMethods, PhotographsGiveTheReferenceLevelWithinOne) {
    for (const ThresholdCase& c : kPhotographs) {
        int m = 0;
        for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods()) {
            const int t = Found(method.method, c.histogram), reference = c.expected[m++];
            ASSERT_GE(t, 0) << c.name << ", " << method.name << ": no answer";
            const int level = fxhost::LevelForCutOff(t + 1), expected = fxhost::LevelForCutOff(reference + 1);
            EXPECT_LE(std::abs(level - expected), 1)
                << c.name << ", " << method.name << ": t " << t << " (level " << level << "), reference t " << reference
                << " (level " << expected << ")";
        }
    }
}

// Bins outside the values present change nothing, and counts scaled alike
// (a mask's weights) give the same threshold.
TEST(ThresholdMethods, OnlyTheValuesPresentAndTheirSharesCount) {
    for (const ThresholdCase& c : kPhotographs) {
        Histogram scaled{};
        for (int v = 0; v < 256; ++v) scaled[v] = c.histogram[v] * 255;
        for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods())
            EXPECT_EQ(Found(method.method, scaled), Found(method.method, c.histogram)) << c.name << ", " << method.name;
    }
}

// Every answer lies between the lowest value present and the one below the
// highest, so its cut-off splits the values present.
TEST(ThresholdMethods, ThresholdsSplitTheValuesPresent) {
    Histogram h{};
    for (int low = 0; low < 256; low += 17)
        for (int high = low + 1; high < 256; high += 23) {
            h.fill(0);
            h[low] = 5;
            h[high] = 3;
            h[(low + high) / 2] += 1;
            for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods()) {
                const int t = Found(method.method, h);
                if (t < 0 && method.method == ThresholdMethod::Minimum) continue;
                EXPECT_GE(t, low) << method.name << " " << low << ".." << high;
                EXPECT_LT(t, high) << method.name << " " << low << ".." << high;
            }
        }
}

TEST(ThresholdMethods, NamesAndAliases) {
    ASSERT_NE(fxhost::FindMethod("kapur"), nullptr);
    EXPECT_EQ(fxhost::FindMethod("kapur")->method, ThresholdMethod::MaxEntropy);
    EXPECT_EQ(fxhost::FindMethod("otsu")->method, ThresholdMethod::Otsu);
    EXPECT_EQ(fxhost::FindMethod("Otsu"), nullptr);
    EXPECT_EQ(fxhost::FindMethod(""), nullptr);
    EXPECT_EQ(fxhost::MethodChoices(), "otsu, triangle, yen, li, isodata, mean, minimum or maxentropy (kapur)");
    for (const fxhost::MethodInfo& method : fxhost::ThresholdMethods())
        EXPECT_EQ(&fxhost::MethodRow(method.method), fxhost::FindMethod(method.name));
}

}  // namespace
