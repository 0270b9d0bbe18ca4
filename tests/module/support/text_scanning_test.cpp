// Character stepping in single- and double-byte code pages.
#include <cstdlib>
#include <cstring>
#include <string>

#include "code_page_fixture.h"

namespace {

using TextScanning = CodePageTest;

// Checks the functions that step through text by character, using the code page data taken by the
// last UseCodePage. The fixture starts each test in 1252, and tests of double-byte text switch to
// 932 first. Stepping, counting and reading a character must agree on where a character ends, and
// none of them may pass the terminator.
TEST_F(TextScanning, CaptureFollowsTheCodePage) {
    EXPECT_EQ(CurrentCodePage()->isDoubleByte, 0);
    EXPECT_EQ(CurrentCodePage()->leadRanges[0], 0);
    UseCodePage(932);
    EXPECT_EQ(CurrentCodePage()->isDoubleByte, 1);
    EXPECT_EQ(CurrentCodePage()->maxCharSize, 2u);
    EXPECT_EQ(CurrentCodePage()->leadRanges[0], 0x81);
}

TEST_F(TextScanning, SingleByteCodePageTreatsEveryByteAsOneCharacter) {
    for (int b = 1; b < 256; ++b) {
        char text[3] = {(char)b, 'x', 0};
        EXPECT_EQ(CharIsLead((unsigned char)b), 0) << b;
        EXPECT_EQ(NextChar(text), text + 1) << b;
        // The value comes back unsigned: byte 0x80 reads as 128 even where char is signed.
        EXPECT_EQ(CharValue(text), b) << b;
        EXPECT_EQ(CharCount(text), 2) << b;
    }
}

TEST_F(TextScanning, DoubleByteCharactersStepAsOne) {
    UseCodePage(932);
    // Every byte against the code page's own lead-byte test.
    for (int b = 1; b < 256; ++b) {
        char text[4] = {(char)b, 0x41, 'z', 0};
        bool lead = IsDBCSLeadByte((BYTE)b);
        EXPECT_EQ(CharIsLead((unsigned char)b), lead ? 1 : 0) << b;
        EXPECT_EQ(NextChar(text), text + (lead ? 2 : 1)) << b;
        // A pair is read with its trail in the high byte, so 0x82 0x41 gives 0x4182. The count is
        // then 2, the pair and z, against 3 when the first byte stands alone.
        EXPECT_EQ(CharValue(text), lead ? (b | 0x4100) : b) << b;
        EXPECT_EQ(CharCount(text), lead ? 2 : 3) << b;
    }
}

TEST_F(TextScanning, LeadByteBeforeTheTerminatorIsOneByte) {
    UseCodePage(932);
    // A heap copy of exactly the bytes, so that the sanitizer sees any over-read.
    const char bytes[] = {'a', (char)0x82, 0};
    char* text = (char*)std::malloc(sizeof bytes);
    std::memcpy(text, bytes, sizeof bytes);
    // Taking the terminator for a trail byte would step beyond the end of the text, so the lone
    // lead byte counts as one character.
    EXPECT_EQ(NextChar(text + 1), text + 2);
    EXPECT_EQ(CharValue(text + 1), 0x82);
    EXPECT_EQ(CharCount(text), 2);
    // Two characters lead exactly to the terminator, which is still a valid result; asking for a
    // third gives null.
    EXPECT_EQ(CharAdvance(text, 2), text + 2);
    EXPECT_EQ(CharAdvance(text, 3), nullptr);
    std::free(text);
}

TEST_F(TextScanning, NullAndEmptyTexts) {
    EXPECT_EQ(NextChar(nullptr), nullptr);
    EXPECT_EQ(CharValue(nullptr), 0);
    EXPECT_EQ(CharCount(nullptr), 0);
    EXPECT_EQ(CharCount(""), 0);
    EXPECT_EQ(CharAdvance(nullptr, 0), nullptr);
    const char* empty = "";
    EXPECT_EQ(NextChar(empty), empty);  // never past the terminator
    EXPECT_EQ(CharAdvance(empty, 0), empty);
    EXPECT_EQ(CharAdvance(empty, 1), nullptr);
}

TEST_F(TextScanning, CharAdvanceCountsCharactersNotBytes) {
    UseCodePage(932);
    // The literal is split because a hex escape takes in all hex digits that follow, and the b
    // would become part of \x20.
    const char text[] =
        "a\x82\x20"
        "b";  // a, one double-byte character whose trail is a blank, b
    EXPECT_EQ(CharCount(text), 3);
    EXPECT_EQ(CharAdvance(text, 1), text + 1);
    // Two characters cover three bytes, so the result is b at offset 3 and not the blank at offset
    // 2.
    EXPECT_EQ(CharAdvance(text, 2), text + 3);
    EXPECT_EQ(CharAdvance(text, 3), text + 4);
    EXPECT_EQ(CharAdvance(text, 4), nullptr);
}

}  // namespace
