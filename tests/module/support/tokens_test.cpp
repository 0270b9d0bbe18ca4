// The token grammar: blanks, quotes, numbers, triples.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "code_page_fixture.h"
#include "support/tokens.h"

namespace {

using Tokens = CodePageTest;

TEST_F(Tokens, TokenIntReadsEachTokenAndReportsTheMissingOne) {
    const char* text = "0 0 100 1 10 0";
    const int expected[] = {0, 0, 100, 1, 10, 0};
    for (int n = 0; n < 6; ++n) {
        int found = -1;
        EXPECT_EQ(TokenInt(text, n, &found), expected[n]) << n;
        EXPECT_EQ(found, 1) << n;
    }
    int found = -1;
    EXPECT_EQ(TokenInt(text, 6, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(TokenInt(text, 6, nullptr), 0);
}

TEST_F(Tokens, NullTextLeavesFoundUntouched) {
    int found = 7;
    EXPECT_EQ(TokenInt(nullptr, 0, &found), 0);
    EXPECT_EQ(found, 7);
    EXPECT_EQ(SkipBlanks(nullptr), nullptr);
    EXPECT_EQ(FindChar(nullptr, 'a'), nullptr);
    EXPECT_EQ(TokenAt(nullptr, 0), nullptr);
}

struct TokenCase {
    const char* text;
    int n;
    int offset;  // of the token's start, -1 for none
};

TEST_F(Tokens, TokenAtTable) {
    const TokenCase cases[] = {
        {" \t 12 34", 0, 3},      // leading blanks and tabs skipped
        {"12\t34 56", 1, 6},      // a tab does not end a token
        {"12 \t\n 34", 1, 6},     // one blank, then any run below 33
        {"one", 1, -1},           // one token: no token 1
        {"one ", 1, 4},           // a start at the terminator
        {"\"a b\" 7", 1, 6},      // quoted token holds a blank
        {"\"a b\" 7", 0, 0},      // starts at its opening quote
        {"\"unclosed 7", 1, -1},  // no closing quote
        {"", 0, 0},
        {"", 1, -1},
        {"a", -1, 0},
    };
    for (const TokenCase& c : cases) {
        const char* start = TokenAt(c.text, c.n);
        if (c.offset < 0) {
            EXPECT_EQ(start, nullptr) << c.text << " n=" << c.n;
        } else {
            EXPECT_EQ(start, c.text + c.offset) << c.text << " n=" << c.n;
        }
    }
}

TEST_F(Tokens, QuotedTokenParsesAsZero) {
    EXPECT_EQ(TokenInt("\"12\" 5", 0, nullptr), 0);
    EXPECT_EQ(TokenInt("\"12\" 5", 1, nullptr), 5);
}

struct IntCase {
    const char* text;
    int32_t value;
};

TEST_F(Tokens, ParseIntTable) {
    const IntCase cases[] = {
        {"12ab", 12},
        {"-7", -7},
        {"abc", 0},
        {"", 0},
        {"5-3", -53},      // a minus anywhere counts
        {"1\t2\n3", 123},  // characters below 32 are passed over
        {"12 34", 12},     // a blank ends the number
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},  // wraps around in 32 bits
        {"4294967297", 1},
        {"99999999999999999999", (int32_t)0x630FFFFFu},
    };
    for (const IntCase& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
    EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST_F(Tokens, DoubleByteTrailsAreNeverBlanksQuotesOrDigits) {
    UseCodePage(932);
    // 0x82 0x20 is one character whose second byte is a blank; 0x83 0x31 one
    // whose second byte is the digit 1; 0x81 0x22 one whose second byte is a quote.
    const char* text =
        "a\x82\x20"
        "b 5";
    EXPECT_EQ(TokenAt(text, 1), text + 5);
    EXPECT_EQ(TokenInt(text, 1, nullptr), 5);
    EXPECT_EQ(ParseInt("7\x83\x31"), 7);
    const char* quoted = "x\x81\x22\"";
    EXPECT_EQ(FindChar(quoted, '"'), quoted + 3);
    EXPECT_EQ(FindChar(quoted, 0x2281), quoted + 1);
    // The same bytes on a single-byte system are separate characters.
    UseCodePage(1252);
    EXPECT_EQ(TokenAt(text, 1), text + 3);
    EXPECT_EQ(FindChar(quoted, '"'), quoted + 2);
}

TEST_F(Tokens, SkipBlanksAndFindChar) {
    const char* text = " \t\x01x y";
    EXPECT_EQ(SkipBlanks(text), text + 3);
    const char* blanks = "   ";
    EXPECT_EQ(SkipBlanks(blanks), blanks + 3);
    EXPECT_EQ(FindChar(text, 'y'), text + 5);
    EXPECT_EQ(FindChar(text, 'q'), nullptr);
    EXPECT_EQ(FindChar("", 'q'), nullptr);
}

struct TripleCase {
    const char* text;
    unsigned char out[3];  // out[0], out[1], out[2]
};

TEST_F(Tokens, ParseTripleTable) {
    const TripleCase cases[] = {
        {"255,128,0", {0, 128, 255}},
        {"255, 128, 0", {0, 0, 255}},  // a blank after a comma ends that piece at once
        {"1,2,3,4", {3, 2, 1}},        // pieces after the third are ignored
        {"300,-1,7", {7, 255, 44}},    // each cut to a byte
        {"9,8", {0, 8, 9}},            // missing pieces give 0
        {"9", {0, 0, 9}},
        {"", {0, 0, 0}},
    };
    for (const TripleCase& c : cases) {
        // An exact heap copy: nothing past its terminator may be read.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        unsigned char out[3] = {0xAA, 0xAA, 0xAA};
        ParseTriple(text.data(), out);
        EXPECT_EQ(out[0], c.out[0]) << c.text;
        EXPECT_EQ(out[1], c.out[1]) << c.text;
        EXPECT_EQ(out[2], c.out[2]) << c.text;
        EXPECT_EQ(std::memchr(text.data(), ',', text.size()), nullptr) << c.text;
    }
    unsigned char out[3] = {1, 2, 3};
    ParseTriple(nullptr, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0);
    char text[] = "1,2,3";
    ParseTriple(text, nullptr);
    EXPECT_STREQ(text, "1,2,3");
}

TEST_F(Tokens, ParseTripleKeepsCommasInsideDoubleByteCharacters) {
    UseCodePage(932);
    char text[] = "1\x82,2,3";  // 0x82 0x2C is one character, not a comma
    unsigned char out[3] = {};
    ParseTriple(text, out);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(text[2], ',');
}

TEST_F(Tokens, TextEqualsNoCase) {
    EXPECT_TRUE(TextEqualsNoCase("Patch", "pATCH"));
    EXPECT_FALSE(TextEqualsNoCase("patch", "patches"));
    EXPECT_TRUE(TextEqualsNoCase(nullptr, ""));
}

}  // namespace
