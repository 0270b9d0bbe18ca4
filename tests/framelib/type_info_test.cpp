// Type information, colour maps and the HSL conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kelfrm40/color_map.h"
#include "kelfrm40/frame.h"

namespace {

// Checks the helpers that fill type information, copy colour maps and turn HSL into RGB, with null
// arguments among the calls. Results are compared as whole structs in memory where a copy must be
// complete, and with a small tolerance where rounding enters. The tests share no data, so they can
// run in any order.
TEST(TypeInfo, SetFillsTypeAndMapAndCopiesWhole) {
    _frmcolormap map{};
    FRMTYPEINFO info;
    std::memset(static_cast<void*>(&info), 0x77, sizeof info);  // every byte set, so that the copy shows
    EXPECT_EQ(FrameSetTypeInfo(&info, static_cast<FRMDATATYPE>(3), &map), &info);
    EXPECT_EQ(static_cast<int>(info.dataType), 3);
    EXPECT_EQ(info.bytesPerPixel, 3);
    EXPECT_EQ(info.colorMap, &map);
    FrameSetTypeInfo(&info, static_cast<FRMDATATYPE>(4), nullptr);
    EXPECT_EQ(info.bytesPerPixel, 4);
    EXPECT_EQ(info.colorMap, nullptr);
    FRMTYPEINFO copy(info);
    EXPECT_EQ(std::memcmp(&copy, &info, sizeof info), 0);
    EXPECT_EQ(FrameSetTypeInfo(nullptr, static_cast<FRMDATATYPE>(3), nullptr), nullptr);
}

TEST(TypeInfo, CopyColorMapTakesEveryEntry) {
    _frmcolormap from{}, to{};
    from.count = 3;
    from.entries[0] = {1, 2, 3};
    from.entries[2] = {7, 8, 9};
    from.entries[255] = {4, 5, 6};
    // The fill differs from the zeros in the source, so an entry that the copy left out would show
    // up in the comparison.
    std::memset(&to, 0xEE, sizeof to);
    FrameCopyColorMap(&to, &from);
    EXPECT_EQ(std::memcmp(&to, &from, sizeof to), 0);
    FrameCopyColorMap(&to, nullptr);
    FrameCopyColorMap(nullptr, &from);
    from.count = 100000;  // held to the map's room
    FrameCopyColorMap(&to, &from);
    EXPECT_EQ(to.count, FRM_COLORMAP_MAX);
}

TEST(Hsl, GreyBlackWhiteAndPrimaries) {
    // Steps of 17 reach both ends, since 15 * 17 = 255.
    for (int l = 0; l < 256; l += 17) {
        _rgb out{1, 1, 1};
        HSLtoRGB(123, 0, static_cast<unsigned char>(l), &out);
        EXPECT_EQ(out.red, l);
        EXPECT_EQ(out.green, l);
        EXPECT_EQ(out.blue, l);
    }
    _rgb out;
    HSLtoRGB(40, 255, 0, &out);
    EXPECT_EQ(out.red + out.green + out.blue, 0);
    HSLtoRGB(40, 255, 255, &out);
    EXPECT_EQ(out.red & out.green & out.blue, 255);
    // Fully saturated primaries at middle lightness, within one step of pure.
    const struct {
        // The hue circle is spread over a byte, so 85 is a third of the way round, green, and 43
        // about a sixth, yellow.
        unsigned char hue;
        int red, green, blue;
    } primaries[] = {
        {0, 255, 0, 0},
        {85, 0, 255, 0},
        {171, 0, 0, 255},
        {43, 255, 255, 0},
    };
    for (const auto& p : primaries) {
        HSLtoRGB(p.hue, 255, 128, &out);
        EXPECT_NEAR(out.red, p.red, 3) << int(p.hue);
        EXPECT_NEAR(out.green, p.green, 3) << int(p.hue);
        EXPECT_NEAR(out.blue, p.blue, 3) << int(p.hue);
    }
    HSLtoRGB(0, 0, 0, nullptr);  // a null result does nothing
}

}  // namespace
