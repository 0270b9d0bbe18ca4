// Cut-offs, the level nearest a cut-off and option composition.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels.h"

namespace {

using fxhost::CutOffForLevel;

// The two tables pair up by index. The cut-off falls as the level rises, by 64 from level 25 to 50
// and again from 50 to 75; levels 0 and 1 share 255.
TEST(Levels, CutOffsFollowTheLevelFormula) {
    const int levels[] = {0, 1, 10, 25, 50, 75, 90, 99, 100};
    const int cuts[] = {255, 255, 232, 194, 130, 66, 28, 5, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(CutOffForLevel(levels[i]), cuts[i]) << "level " << levels[i];
}

// Over every cut-off, the chosen level's cut-off is at least as near as any other's.
TEST(Levels, LevelForCutOffIsTheNearest) {
    // Takes in targets beyond the cut-offs in the table above, which run from 3 to 255, so the
    // ends must settle on a level within 1 to 100 too.
    for (int cut = 0; cut <= 256; ++cut) {
        int level = fxhost::LevelForCutOff(cut);
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 100);
        // Compares distances and not levels, so either level may be chosen when two are equally
        // near. Level 0 is left out because it has the same cut-off as level 1.
        for (int other = 1; other <= 100; ++other)
            ASSERT_LE(std::abs(CutOffForLevel(level) - cut), std::abs(CutOffForLevel(other) - cut))
                << "cut " << cut << ": level " << level << " vs " << other;
    }
    EXPECT_EQ(fxhost::LevelForCutOff(130), 50);
}

// The first number is 1 while no single channel is set and 0 once one is. A channel not set takes
// the value of all, or 50 without it: all 20 with black 90 gives "0 20 20 20 90". Red, green and
// blue fill the same places as cyan, magenta and yellow. A cyan of 0 counts as set.
TEST(Levels, OptionsComposeTheParameterString) {
    struct Case {
        fxhost::LevelOptions options;
        const char* params;
    } cases[] = {
        {{}, "1 50 50 50 50"},
        {{.all = 20}, "1 20 20 20 20"},
        {{.all = 20, .black = 90}, "0 20 20 20 90"},
        {{.red = 1, .green = 2, .blue = 3}, "0 1 2 3 50"},
        {{.cyan = 0, .magenta = 100, .yellow = 7, .black = 8}, "0 0 100 7 8"},
    };
    for (const Case& c : cases) {
        fxhost::Levels levels;
        std::string error;
        ASSERT_TRUE(fxhost::ComposeLevels(c.options, &levels, &error)) << error;
        EXPECT_EQ(fxhost::FormatParams(levels), c.params);
    }
    fxhost::Levels levels;
    std::string error;
    // Options for different data types cannot share one string, and the message must name both of
    // them.
    EXPECT_FALSE(fxhost::ComposeLevels({.grey = 1, .cyan = 2}, &levels, &error));
    EXPECT_NE(error.find("--grey and --cyan"), std::string::npos) << error;
}

}  // namespace

namespace {

// Five space-separated integers within 32 bits, each an optional minus and
// digits, as the module reads them, and nothing else: whatever the module
// would misread (a tab runs two numbers together, a plus sign reads as 0) is
// refused.
TEST(Levels, ParamStringsAreFiveIntegersWithin32Bits) {
    // The 32-bit limits are tried on both sides: -2147483648 and 2147483647 pass, one step further
    // fails. It is the value that counts and not the number of digits, so a 12 behind many zeros
    // passes.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1 50 50 50 50", true},
        {"  0 10  20 30 40 ", true},
        {"0 -2147483648 2147483647 -0 0000000000000000012", true},
        {"1\t50\t50\t50\t50", false},
        {"  0\t10  20 30 40 ", false},
        {"\t1 50 50 50 50", false},
        {"1 50 50 50 50\n", false},
        {"+1 +50 50 50 50", false},
        {"1 50 5-0 50 50", false},
        {"1 50 --50 50 50", false},
        {"1 50 \"50\" 50 50", false},
        {"1 50 0x10 50 50", false},
        {"1 50 \xd9\xa1 50 50", false},
        {"0,10,20,30,40", false},
        {"1 50", false},
        {"1 50 50 50 50 50", false},
        {"garbage", false},
        {"2147483648", false},
        {"1 50 50 50 2147483648", false},
        {"1 50 50 50 -2147483649", false},
        {"1 50 50 50 5x", false},
        {"1 50 50 50 -", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(fxhost::CheckParamString(c.text, &error), c.accepted) << '"' << c.text << '"';
        // The test for ch >= 0 matters where char is signed: bytes above 127 are negative there
        // and would otherwise pass for control characters.
        if (!c.accepted) {
            // One line, quoting the text with its control characters shown.
            EXPECT_TRUE(std::none_of(error.begin(), error.end(), [](char ch) { return ch >= 0 && ch < 32; })) << error;
            const std::string text = c.text;
            // A tab or newline is shown in another form in the message, so only texts without them
            // can be looked for word for word.
            if (text.find_first_of("\t\n") == std::string::npos) {
                EXPECT_NE(error.find("\"" + text + "\""), std::string::npos) << error;
            }
        }
    }
}

// The general level fits every data type and is never listed. Misfits come in a fixed order,
// --blue before --cyan, although cyan is set first here.
TEST(Levels, EachChannelOptionSuitsOneDataType) {
    fxhost::LevelOptions o;
    o.all = 40;
    o.cyan = 10;
    o.blue = 20;
    EXPECT_EQ(fxhost::UnfitLevelOptions(o, FRM_DATATYPE_GREY), (std::vector<std::string>{"--blue", "--cyan"}));
    EXPECT_EQ(fxhost::UnfitLevelOptions(o, FRM_DATATYPE_RGB), (std::vector<std::string>{"--cyan"}));
    EXPECT_EQ(fxhost::UnfitLevelOptions(o, FRM_DATATYPE_CMYK), (std::vector<std::string>{"--blue"}));
    fxhost::LevelOptions grey;
    grey.grey = 5;
    EXPECT_TRUE(fxhost::UnfitLevelOptions(grey, FRM_DATATYPE_GREY).empty());
    EXPECT_EQ(fxhost::UnfitLevelOptions(grey, FRM_DATATYPE_RGB), (std::vector<std::string>{"--grey"}));
}

}  // namespace
