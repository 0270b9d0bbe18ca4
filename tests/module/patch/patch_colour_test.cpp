// How a patch's colour and fill mode come from its text or its stored colour.
#include "patch/patch_paint.h"

#include <gtest/gtest.h>

#include <string>

#include "kelfrm40/frame_library.h"
#include "patch_window.h"
#include "module/support/code_page_fixture.h"

namespace {

struct ColourCase {
    const char* text;
    DWORD style;
    BYTE red, green, blue;
    int dithered;
};

const DWORD kPlain = WS_CHILD | WS_VISIBLE;
const DWORD kFlat = kPlain | PTS_FLAT;
const COLORREF kStored = RGB(12, 34, 56);

const ColourCase kCases[] = {
    // A lower case first letter: solid; the style does not matter.
    {"a255,128,0", kPlain, 255, 128, 0, 0},
    {"z1,2,3", kFlat, 1, 2, 3, 0},
    // An upper case letter or a digit: dithered, also on a flat patch.
    {"A255,128,0", kFlat, 255, 128, 0, 1},
    {"R10,20,30", kPlain, 10, 20, 30, 1},
    {"1200,100,50", kPlain, 200, 100, 50, 1},
    // Each number keeps its low 8 bits; missing numbers count as 0.
    {"a300,-1,256", kPlain, 44, 255, 0, 0},
    {"b5", kPlain, 5, 0, 0, 0},
    {"c5,6", kPlain, 5, 6, 0, 0},
    // One character: black.
    {"x", kPlain, 0, 0, 0, 0},
    {"Q", kPlain, 0, 0, 0, 1},
    // HSL with all numbers 0 is black.
    {"h0,0,0", kPlain, 0, 0, 0, 0},
    {"H0,0,0", kPlain, 0, 0, 0, 1},
    // The text wins over the stored colour.
    {"a7,8,9", kPlain, 7, 8, 9, 0},
    // An empty text: the stored colour, dithered unless PTS_FLAT.
    {"", kPlain, 12, 34, 56, 1},
    {"", kFlat, 12, 34, 56, 0},
};

class PatchColour : public CodePageTest {
protected:
    PatchWindows windows;

    void Expect(const char* text, DWORD style, BYTE red, BYTE green, BYTE blue, int dithered) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        HWND patch = windows.Create(style, 6, 6, text);
        ASSERT_NE(patch, nullptr);
        SetWindowLongA(patch, 0, (LONG)kStored);
        unsigned char bytes[3] = {99, 99, 99};
        EXPECT_EQ(ReadPatchColour(patch, style, bytes), dithered);
        EXPECT_EQ(bytes[2], red);
        EXPECT_EQ(bytes[1], green);
        EXPECT_EQ(bytes[0], blue);
        // Either fill shows the colour itself inside the border.
        std::vector<COLORREF> pixels = PatchWindows::Paint(patch);
        EXPECT_EQ(pixels[2 * 6 + 2], RGB(red, green, blue));
        DestroyWindow(patch);
    }
};

TEST_F(PatchColour, FromTheTextOrTheStoredColour) {
    for (const ColourCase& c : kCases) Expect(c.text, c.style, c.red, c.green, c.blue, c.dithered);
}

// "h" and "H" read hue, saturation and lightness, in that order, and show
// what the frame library's conversion makes of them.
TEST_F(PatchColour, HslTriplesGoThroughTheFrameLibrary) {
    _rgb expected = {0, 0, 0};
    HSLtoRGB(10, 200, 100, &expected);
    ASSERT_FALSE(expected.red == expected.green && expected.green == expected.blue);
    Expect("h10,200,100", kPlain, expected.red, expected.green, expected.blue, 0);
    Expect("H10,200,100", kPlain, expected.red, expected.green, expected.blue, 1);
}

// On a double-byte system a lead byte and its trail byte are one first
// character, and the triple starts after both; on a single-byte system the
// trail byte is part of the triple's first piece.
TEST_F(PatchColour, ADoubleByteFirstCharacterIsDitheredAndSkippedWhole) {
    UseCodePage(932);
    Expect(
        "\x81\x40"
        "9,8,7",
        kPlain, 9, 8, 7, 1);
    UseCodePage(1252);
    Expect(
        "\x81\x40"
        "9,8,7",
        kPlain, 0, 8, 7, 1);
}

}  // namespace
