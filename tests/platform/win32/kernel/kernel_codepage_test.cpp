// Code pages 1252 and 932: code-page information, lead bytes, and the
// conversions to and from UTF-16, with their buffer rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/testkit/code_page_kit.h"

namespace {

class KernelCodePages : public ::testing::Test {
protected:
    void TearDown() override { win32::testkit::SetAnsiCodePage(1252); }
};

// The face name a double-byte system uses, and its UTF-16 form.
const char kGothic932[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const char16_t kGothicWide[] = u"\uFF2D\uFF33\u0020\u30B4\u30B7\u30C3\u30AF";

TEST_F(KernelCodePages, InformationAndLeadBytesFollowTheSetting) {
    CPINFO info;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
    EXPECT_EQ(info.DefaultChar[0], '?');
    EXPECT_EQ(info.LeadByte[0], 0);
    for (int byte = 0; byte < 256; ++byte) EXPECT_FALSE(IsDBCSLeadByte(BYTE(byte))) << byte;

    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 2u);
    const BYTE ranges[MAX_LEADBYTES] = {0x81, 0x9F, 0xE0, 0xFC};
    EXPECT_EQ(std::memcmp(info.LeadByte, ranges, sizeof ranges), 0);
    for (int byte = 0; byte < 256; ++byte) {
        bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(bool(IsDBCSLeadByte(BYTE(byte))), lead) << byte;
    }

    // Explicit code pages answer whatever the setting.
    ASSERT_TRUE(GetCPInfo(1252, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
    EXPECT_FALSE(GetCPInfo(437, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetCPInfo(CP_ACP, nullptr));
    EXPECT_FALSE(win32::testkit::SetAnsiCodePage(850));
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 2u) << "a refused setting leaves the code page";
}

TEST_F(KernelCodePages, JapaneseFaceNameConvertsToItsCharacters) {
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    WCHAR wide[32];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, kGothic932, -1, wide, 32), 8);  // seven and the terminator
    EXPECT_EQ(std::u16string(wide), std::u16string(kGothicWide));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kGothic932, -1, nullptr, 0), 8);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kGothic932, 4, wide, 32), 2);  // explicit count, no terminator

    char back[32];
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 2, back, sizeof back, nullptr, nullptr), 4);
    ASSERT_EQ(
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(kGothicWide), -1, back, sizeof back, nullptr, nullptr),
        14);
    EXPECT_STREQ(back, kGothic932);
}

TEST_F(KernelCodePages, ConversionTable) {
    struct Case {
        UINT codePage;
        const char* text;
        int count;
        std::u16string wide;  // what comes out, the terminator included when count is -1
    } cases[] = {
        {1252, "caf\xe9", -1, std::u16string(u"caf\u00e9\0", 5)},
        {1252, "\x80\x81\x9f", 3, u"\u20ac\u0081\u0178"},   // the 0x80 row, an unassigned byte passing through
        {1252, "a\0b", 3, std::u16string(u"a\0b", 3)},      // an explicit count reads past a zero
        {932, "\xb1", 1, u"\uff71"},                        // a half-width katakana
        {932, "A\x82", 2, u"A\u30fb"},                      // a lead byte cut off by the end of the input
        {932, "\x82", -1, std::u16string(u"\u30fb\0", 2)},  // ... or by the terminator, which still ends the text
        {932, "\\~", 2, u"\\~"},
    };
    for (const Case& c : cases) {
        WCHAR wide[16];
        int written = MultiByteToWideChar(c.codePage, 0, c.text, c.count, wide, 16);
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide), size_t(written > 0 ? written : 0)), c.wide)
            << c.codePage << " " << c.text;
    }
}

TEST_F(KernelCodePages, BufferAndArgumentRules) {
    WCHAR wide[4];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4), 0) << "the terminator does not fit";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);

    struct Bad {
        UINT codePage;
        DWORD flags;
        const char* text;
        int count;
        DWORD error;
    } bad[] = {
        {437, 0, "a", -1, ERROR_INVALID_PARAMETER},   {CP_ACP, 0, nullptr, -1, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", 0, ERROR_INVALID_PARAMETER}, {CP_ACP, 0, "a", -2, ERROR_INVALID_PARAMETER},
        {CP_ACP, 8, "a", -1, ERROR_INVALID_FLAGS},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(MultiByteToWideChar(b.codePage, b.flags, b.text, b.count, wide, 4), 0);
        EXPECT_EQ(GetLastError(), b.error);
    }

    // A character the code page lacks becomes the default, and says so.
    char text[8];
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, reinterpret_cast<LPCWSTR>(u"a\u3042"), 2, text, 8, nullptr, &usedDefault),
              2);
    EXPECT_EQ(std::string(text, 2), "a?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, reinterpret_cast<LPCWSTR>(u"\u3042"), 1, text, 8, "*", nullptr), 1);
    EXPECT_EQ(text[0], '*');
    // A double-byte character that does not fit is not written in half.
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    std::memset(text, 'Z', sizeof text);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(u"a\uff2d"), 2, text, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(text[1], 'Z');
}

// The environment variable WIN32_ACP chooses the code page at start-up;
// the probe program reports what it got.
TEST(KernelCodePageEnvironment, ChoosesTheCodePageAtStartUp) {
    const char* folder = std::getenv("FX_BIN_DIR");
    std::string probe = std::string(folder ? folder : ".") + "/kernel_acp_probe";
    struct Case {
        const char* setting;
        int status;
    } cases[] = {{"WIN32_ACP=932", 21}, {"WIN32_ACP=1252", 10}, {"WIN32_ACP=437", 10}, {"WIN32_ACP=", 10}};
    for (const Case& c : cases) {
        char* argv[] = {probe.data(), nullptr};
        char* envp[] = {const_cast<char*>(c.setting), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, probe.c_str(), nullptr, nullptr, argv, envp), 0) << probe;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.setting;
    }
}

}  // namespace
