// Resources over hand-made .res data: finding by ordinal and by name,
// loading, sizes, string tables, and malformed data refused without a read
// out of bounds.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/modules.h"
#include "platform/win32/kernel/kernel_res_builder.h"

namespace {

using restest::ResBuilder;

// Strings 16 to 31 live in block 2; string 17 is long enough to cut. Block 4
// is damaged: its second string runs past the end of the block.
std::vector<uint8_t> Sample() {
    ResBuilder res;
    res.Add(uint16_t(10), uint16_t(7), {1, 2, 3})
        .Add(std::u16string(u"PICTURE"), std::u16string(u"HAPPY"), {9, 8, 7, 6, 5})
        .Add(uint16_t(6), uint16_t(2), ResBuilder::StringBlock({u"", u"Hello, world", u"", u"caf\u00e9"}))
        .Add(uint16_t(6), uint16_t(3), ResBuilder::StringBlock({u"\uFF2D\uFF33 x"}))
        .Add(uint16_t(6), uint16_t(4), {0, 0, 100, 0, 'a', 0, 'b', 0});  // string 49 claims 100 characters, has 2
    return res.bytes();
}

class KernelResources : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = Sample();
        module_ = win32::testkit::RegisterStaticModule("/tmp/sample.so", bytes_.data(), bytes_.size());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { win32::testkit::SetAnsiCodePage(1252); }

    std::vector<uint8_t> bytes_;
    HINSTANCE module_ = nullptr;
};

TEST_F(KernelResources, FindsByOrdinalNameAndNumberText) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD size;
        uint8_t first;
    } cases[] = {
        {MAKEINTRESOURCEA(7), RT_RCDATA, 3, 1},
        {"#7", "#10", 3, 1},
        {"happy", "Picture", 5, 9},  // names compare without regard to case
        {"HAPPY", "PICTURE", 5, 9},
    };
    for (const Case& c : cases) {
        HRSRC found = FindResourceA(module_, c.name, c.type);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(SizeofResource(module_, found), c.size);
        HGLOBAL loaded = LoadResource(module_, found);
        ASSERT_NE(loaded, nullptr);
        auto data = static_cast<const uint8_t*>(LockResource(loaded));
        EXPECT_EQ(data[0], c.first);
    }
}

TEST_F(KernelResources, MissingResourcesSayWhy) {
    EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(8), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(7), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module_, "#x", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&bytes_), MAKEINTRESOURCEA(7), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A resource of one module is not another's.
    ResBuilder other;
    other.Add(uint16_t(10), uint16_t(7), {4});
    HINSTANCE second =
        win32::testkit::RegisterStaticModule("/tmp/other.so", other.bytes().data(), other.bytes().size());
    HRSRC mine = FindResourceA(module_, MAKEINTRESOURCEA(7), RT_RCDATA);
    EXPECT_EQ(LoadResource(second, mine), nullptr);
    EXPECT_EQ(SizeofResource(second, mine), 0u);
}

TEST_F(KernelResources, LoadStringCutsAndTerminates) {
    struct Case {
        UINT id;
        int size;
        int result;
        const char* text;
    } cases[] = {
        {17, 64, 12, "Hello, world"},
        {17, 13, 12, "Hello, world"},  // exactly fits with its terminator
        {17, 12, 11, "Hello, worl"},
        {17, 2, 1, "H"},
        {17, 1, 0, ""},
        {19, 16, 4, "caf\xe9"},  // converted to code page 1252
        {16, 16, 0, ""},         // empty: as missing
        {18, 16, 0, ""},
        {20, 16, 0, ""},  // past the strings of the block
        {1, 16, 0, ""},   // no block 1 at all
        {49, 16, 0, ""},  // longer than its block: refused, nothing read past it
    };
    for (const Case& c : cases) {
        char buffer[65];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(LoadStringA(module_, c.id, buffer, c.size), c.result) << c.id << " into " << c.size;
        EXPECT_STREQ(buffer, c.text) << c.id << " into " << c.size;
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the buffer";
    }
    char untouched = 'Z';
    EXPECT_EQ(LoadStringA(module_, 17, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'Z');
    EXPECT_EQ(LoadStringA(module_, 17, nullptr, 10), 0);
}

TEST_F(KernelResources, LoadStringNeverSplitsADoubleByteCharacter) {
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    char buffer[16];
    // Two double-byte characters, a blank, an x: 6 bytes.
    EXPECT_EQ(LoadStringA(module_, 32, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "\x82\x6C\x82\x72 x");
    EXPECT_EQ(LoadStringA(module_, 32, buffer, 4), 2);  // 3 bytes of room: the second character does not fit
    EXPECT_STREQ(buffer, "\x82\x6C");
}

// Every cut of a good buffer, and a few corruptions, are either refused or
// read within bounds; the buffer is copied to a block of exactly its size
// so that a read past it is caught by the address sanitizer.
TEST(KernelResourceParsing, TruncatedAndGarbageBuffersAreRefusedInBounds) {
    const std::vector<uint8_t> good = Sample();
    static std::vector<std::unique_ptr<uint8_t[]>> registered;  // registered modules are never freed
    for (size_t length = 1; length < good.size(); ++length) {
        auto copy = std::make_unique<uint8_t[]>(length);
        std::memcpy(copy.get(), good.data(), length);
        HINSTANCE module = win32::testkit::RegisterStaticModule("/tmp/cut.so", copy.get(), length);
        if (module) {  // a cut at a record boundary (or in the last record's padding) leaves a valid file
            char text[32];
            LoadStringA(module, 17, text, sizeof text);
            FindResourceA(module, "HAPPY", "PICTURE");
            registered.push_back(std::move(copy));
        }
    }

    struct Corruption {
        size_t offset;
        uint32_t value;
    } corruptions[] = {
        {32, 0xFFFFFFF0u},  // second record's data size past the end
        {36, 8},            // header size smaller than any header
        {36, 0x7FFFFFFFu},  // header size past the end
        {36, 34},           // header size not covering its own fields
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_EQ(win32::testkit::RegisterStaticModule("/tmp/bad.so", bad.data(), bad.size()), nullptr)
            << "corruption at " << c.offset;
    }

    // A name that runs to the end of its header without a terminator.
    std::vector<uint8_t> unterminated(64, 0x41);
    uint32_t sizes[2] = {0, 32};
    std::memcpy(unterminated.data(), sizes, sizeof sizes);
    EXPECT_EQ(win32::testkit::RegisterStaticModule("/tmp/bad.so", unterminated.data(), unterminated.size()), nullptr);
}

}  // namespace
