// The lstr family and the system's formatter.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Compares the output of wvsprintfA, wsprintfA and the lstr functions with tables of expected
// results. Format passes its variable arguments on to wvsprintfA, checks that the returned length
// matches the text, and returns a copy for the tables. Its buffer is larger than the 1024 bytes
// the formatter may fill, and the 'Z' filling keeps a stray zero from ending the text early.
std::string Format(const char* format, ...) {
    char buffer[1100];
    std::memset(buffer, 'Z', sizeof buffer);
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    EXPECT_EQ(length, int(std::strlen(buffer))) << format;
    return buffer;
}

TEST(KernelFormat, Table) {
    const WCHAR wide[] = u"wide \u00e9";
    // Format runs while the table is being built, so a wrong length is reported there, before the
    // loop compares texts. In %8.3d, -7 first becomes -007 by its precision and is then padded
    // with four blanks to the width of 8.
    struct Case {
        std::string result;
        std::string expected;
    } cases[] = {
        {Format("%d %d %d %d %d", 1, 50, 50, 50, 50), "1 50 50 50 50"},
        {Format("%d|%i|%u", -7, -2147483647 - 1, 4294967295u), "-7|-2147483648|4294967295"},
        {Format("%x|%X|%#x|%#X|%#x", 0xbeefu, 0xbeefu, 255u, 255u, 0u), "beef|BEEF|0xff|0XFF|0"},
        {Format("[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42), "[   42][42   ][00042][-0042]"},
        {Format("[%.3d][%8.3d][%-4u]", 7, -7, 3u), "[007][    -007][3   ]"},
        {Format("[%s][%6s][%-6s][%.2s]", "abc", "abc", "abc", "abc"), "[abc][   abc][abc   ][ab]"},
        {Format("[%c][%3c][%-3c]", 'x', 'y', 'z'), "[x][  y][z  ]"},
        {Format("[%ls][%S][%.4ls]", wide, wide, wide), "[wide \xe9][wide \xe9][wide]"},
        {Format("[%lc][%C][%hc]", int(u'\u00e9'), int(u'A'), 'b'), "[\xe9][A][b]"},
        {Format("%ld %lu %lx %hd", 5, 6u, 7u, 8), "5 6 7 8"},
        {Format("100%% done %s", static_cast<const char*>(nullptr)), "100% done (null)"},
        {Format("%y%"), "y"},  // an unknown type prints itself; a lone % at the end nothing
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(KernelFormat, OutputStopsAt1024BytesWithTheTerminator) {
    std::string long_text(2000, 'a');
    std::string result = Format("%s", long_text.c_str());
    EXPECT_EQ(result.size(), 1023u);
    char buffer[1100];
    std::memset(buffer, 'Z', sizeof buffer);
    // The limit covers the whole output, not one argument: the first text uses up all 1023 bytes,
    // and the "b" is dropped.
    EXPECT_EQ(wsprintfA(buffer, "%s%s", long_text.c_str(), "b"), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], 'Z');
}

TEST(KernelStrings, CompareLengthCopy) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Patch", "patch", 0}, {"fxdialog", "FXDIALOG", 0}, {"abc", "abd", -1}, {"abc", "ab", 1},
        {"", nullptr, 0},      {nullptr, "a", -1},
    };
    // Null compares as an empty string: equal to "" and before "a".
    for (const Case& c : cases) {
        int result = lstrcmpiA(c.a, c.b);
        // Reduced to -1, 0 or 1, since the size of a nonzero result carries no meaning.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
    EXPECT_NE(lstrcmpA("Patch", "patch"), 0);
    EXPECT_EQ(lstrlenA("Threshold"), 9);
    EXPECT_EQ(lstrlenA(nullptr), 0);

    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    // The count of 5 includes the terminator, so four characters are copied and byte 5 stays as it
    // was.
    EXPECT_EQ(lstrcpynA(buffer, "Threshold", 5), buffer);
    EXPECT_STREQ(buffer, "Thre");
    EXPECT_EQ(buffer[5], 'Z');
    lstrcpyA(buffer, "ab");
    // Appending needs the terminator that lstrcpyA has just written; the result takes 5 of the 8
    // bytes.
    lstrcatA(buffer, "cd");
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);
}

}  // namespace
