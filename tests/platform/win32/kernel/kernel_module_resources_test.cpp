// The module's own compiled resources, as embedded in the module: every
// string, dialog 101 exactly as the panel needs it, the help cursor and the
// version block.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/module_under_test.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"

namespace {

// Looks up resources in the module under test and compares their bytes and texts with fixed
// expectations. ResourceBytes copies one resource into a vector and returns an empty one when the
// lookup fails, so its callers assert the size before they read. The dialog test passes that copy
// to TemplateReader, which walks it with a single running offset, so the fields must be read in
// the order they are stored. The cursor test indexes fixed offsets instead, and the strings go
// through LoadStringA without a copy.
std::vector<uint8_t> ResourceBytes(LPCSTR name, LPCSTR type) {
    HINSTANCE module = StaticModuleInstance();
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return {};
    auto data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}

TEST(KernelModuleResources, EveryStringOfTheModule) {
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {
        {IDS_PARAMS_FORMAT, "%d %d %d %d %d"},
        {IDS_MENU_PATH, "Color Adjust>Threshold"},
        {IDS_CATEGORY, "Color Adjust"},
        {IDS_HELP_TITLE, "Threshold"},
        {IDS_HELP_TEXT,
         "The Threshold effect makes colors above the threshold level pure, and\n"
         "makes the colors below the threshold level black. Drag the slider \n"
         "to adjust the threshold levels. Click the Unlock button to adjust \n"
         "Red/Cyan, Green/Magenta, and Blue/Yellow thresholds separately."},
    };
    for (const Case& c : cases) {
        char buffer[4096];
        // The returned count leaves out the terminator, so it can be compared with strlen. The id
        // is printed because a failed case doesn't stop the loop.
        EXPECT_EQ(LoadStringA(StaticModuleInstance(), c.id, buffer, sizeof buffer), int(std::strlen(c.text))) << c.id;
        EXPECT_STREQ(buffer, c.text) << c.id;
    }
    char buffer[16];
    // String tables are stored in blocks of 16 ids, numbered id / 16 + 1, so 103 lies in block 7
    // with the ids 96 to 111.
    EXPECT_EQ(LoadStringA(StaticModuleInstance(), 103, buffer, sizeof buffer), 0);  // nothing else in that block
}

// Reads a classic dialog template and fails the test on any read past its end.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Reads two bytes, low byte first, and moves on. At the end of the data it returns 0 without
    // moving, which also ends the text loop in IdOrText, so a truncated template can't make that
    // loop run forever.
    uint16_t Word() {
        // An ASSERT can't be used here because it returns without a value, so the check below does
        // the stopping.
        EXPECT_LE(at_ + 2, bytes_.size()) << "template cut short";
        if (at_ + 2 > bytes_.size()) return 0;
        uint16_t value = uint16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t Dword() {
        // The low word needs a statement of its own: the operands of | may be evaluated in either
        // order, and each call to Word moves the offset. The bytes 40 00 00 54 give 0x0040, then
        // 0x5400, together 0x54000040.
        uint32_t low = Word();
        return low | uint32_t(Word()) << 16;
    }
    // An ordinal as "#n", or the UTF-16 text (ASCII here).
    std::string IdOrText() {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word, 0 is an
        // empty text, and other values are already the first character.
        uint16_t first = Word();
        if (first == 0xFFFF) return '#' + std::to_string(Word());
        std::string text;
        for (uint16_t c = first; c != 0; c = Word()) text.push_back(char(c));
        return text;
    }
    // Rounds up to a multiple of 4 counted from the start of the template: 61 becomes 64, and 64
    // stays.
    void AlignTo4() { at_ = (at_ + 3) & ~size_t(3); }
    size_t at() const { return at_; }

private:
    // Held by reference, so the vector must outlive the reader.
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

TEST(KernelModuleResources, Dialog101IsThePanelTemplate) {
    std::vector<uint8_t> bytes = ResourceBytes(MAKEINTRESOURCEA(IDD_PANEL), RT_DIALOG);
    ASSERT_FALSE(bytes.empty());
    TemplateReader reader(bytes);
    EXPECT_EQ(reader.Dword(), 0x54000040u);  // a classic template: no 0xFFFF0001 signature
    EXPECT_EQ(reader.Dword(), 0u);
    // The number of controls, which has to agree with the 15 rows of the items table below.
    EXPECT_EQ(reader.Word(), 15);
    EXPECT_EQ(reader.Word(), 0);
    EXPECT_EQ(reader.Word(), 0);
    EXPECT_EQ(reader.Word(), 106);
    EXPECT_EQ(reader.Word(), 130);
    EXPECT_EQ(reader.IdOrText(), "");  // menu
    EXPECT_EQ(reader.IdOrText(), "");  // class
    EXPECT_EQ(reader.IdOrText(), "");  // title
    // The point size and then the typeface close the header; the controls follow.
    EXPECT_EQ(reader.Word(), 8);
    EXPECT_EQ(reader.IdOrText(), "GlimmerdeskFontPlaceHolder!");

    struct Item {
        int id;
        const char* windowClass;  // "#128" is the button class, "#130" the static class
        const char* text;
        int x, y, cx, cy;
        uint32_t style;
    } items[] = {
        {IDC_TITLE, "#128", "Threshold", 13, 5, 80, 14, 0x50010000},
        {IDC_LABEL, "#130", "Breakpoint", 6, 34, 50, 8, 0x50020000},
        {kPanelRows[0].patch, "patch", "", 5, 44, 12, 12, 0x58010001},
        {kPanelRows[0].slider, "msctls_trackbar32", "0 0 100 1 10 0", 19, 44, 60, 12, 0x50000005},
        {kPanelRows[0].value, "#130", "100%", 80, 46, 20, 8, 0x50020000},
        {kPanelRows[1].patch, "patch", "", 5, 59, 12, 12, 0x58010001},
        {kPanelRows[1].slider, "msctls_trackbar32", "0 0 100 1 10 0", 19, 59, 60, 12, 0x50000005},
        {kPanelRows[1].value, "#130", "100%", 80, 61, 20, 8, 0x50020000},
        {kPanelRows[2].patch, "patch", "", 5, 74, 12, 12, 0x58010001},
        {kPanelRows[2].slider, "msctls_trackbar32", "0 0 100 1 10 0", 19, 74, 60, 12, 0x50000005},
        {kPanelRows[2].value, "#130", "100%", 80, 76, 20, 8, 0x50020000},
        {kPanelRows[3].patch, "patch", "", 5, 89, 12, 12, 0x58010001},
        {kPanelRows[3].slider, "msctls_trackbar32", "0 0 100 1 10 0", 19, 89, 60, 12, 0x50000005},
        {kPanelRows[3].value, "#130", "100%", 80, 91, 20, 8, 0x50020000},
        {IDC_LOCK, "#128", "Lock Sliders", 25, 104, 56, 12, 0x50000002},
    };
    // The rows must stand in template order. The reader can't go back, so one control of
    // unexpected length makes the following ones fail too.
    for (const Item& item : items) {
        SCOPED_TRACE("item " + std::to_string(item.id));
        // Each control starts on a 4-byte boundary. The offset before the alignment is kept so
        // that the skipped bytes can be checked for zero.
        size_t unaligned = reader.at();
        reader.AlignTo4();
        for (size_t i = unaligned; i < reader.at(); ++i) EXPECT_EQ(bytes[i], 0) << "padding";
        EXPECT_EQ(reader.Dword(), item.style);
        EXPECT_EQ(reader.Dword(), 0u);
        EXPECT_EQ(reader.Word(), item.x);
        EXPECT_EQ(reader.Word(), item.y);
        EXPECT_EQ(reader.Word(), item.cx);
        EXPECT_EQ(reader.Word(), item.cy);
        // The template stores ids in 16 bits, so the expected id is narrowed the same way; -1
        // would compare as 65535.
        EXPECT_EQ(reader.Word(), uint16_t(item.id));
        EXPECT_EQ(reader.IdOrText(), item.windowClass);
        EXPECT_EQ(reader.IdOrText(), item.text);
        // A zero count means no creation data follows, so the next control begins after the
        // padding.
        EXPECT_EQ(reader.Word(), 0) << "creation data";
    }
    EXPECT_EQ(reader.at(), bytes.size()) << "bytes after the last item";
}

TEST(KernelModuleResources, HelpCursorIsA32By32MonochromeBalloonWithItsHotSpot) {
    // The group names one cursor: 32 x 64 (both masks), one plane, one bit.
    std::vector<uint8_t> group = ResourceBytes(MAKEINTRESOURCEA(IDC_HELP_CURSOR), RT_GROUP_CURSOR);
    // A 6-byte header and one 14-byte entry, hence exactly one cursor. The fixed offsets below
    // rely on this size.
    ASSERT_EQ(group.size(), 6u + 14u);
    auto word = [](const std::vector<uint8_t>& b, size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(word(group, 2), 2u);  // cursors
    EXPECT_EQ(word(group, 4), 1u);
    EXPECT_EQ(word(group, 6), 32u);
    EXPECT_EQ(word(group, 8), 64u);
    EXPECT_EQ(word(group, 10), 1u);
    EXPECT_EQ(word(group, 12), 1u);
    // The entry starts at byte 6 and keeps the cursor's id 12 bytes in. Following it finds the
    // image the group really names.
    unsigned cursorId = word(group, 18);

    std::vector<uint8_t> cursor = ResourceBytes(MAKEINTRESOURCEA(cursorId), RT_CURSOR);
    // Hot spot, bitmap header, two palette colours of 4 bytes, then two masks. A mask row of 32
    // pixels takes 4 bytes, so 32 rows take 128; the total is 308.
    ASSERT_EQ(cursor.size(), 4u + 40u + 8u + 128u + 128u);
    EXPECT_EQ(word(cursor, 0), 3u);   // hot spot x
    EXPECT_EQ(word(cursor, 2), 28u);  // hot spot y
    EXPECT_EQ(word(cursor, 4), 40u);  // bitmap header
    // The entry repeats the size of the cursor resource as a 32-bit number, low word first.
    EXPECT_EQ(word(group, 14) | word(group, 16) << 16, cursor.size());

    // The hot spot lies on a black pixel: the tip of the tail. Rows are
    // stored bottom first; colour mask then transparency mask.
    auto bit = [&](size_t mask, int x, int y) {
        // For the pixel (3, 28) the stored row is 3, so its colour bit is in byte 4 + 48 + 12 = 64
        // and its transparency bit in byte 192. The leftmost pixel is the highest bit, so x = 3 is
        // shifted down by 4.
        size_t row = size_t(31 - y);
        return (cursor[4 + 48 + mask * 128 + row * 4 + size_t(x / 8)] >> (7 - x % 8)) & 1;
    };
    EXPECT_EQ(bit(0, 3, 28), 0) << "black";
    EXPECT_EQ(bit(1, 3, 28), 0) << "opaque";
    EXPECT_EQ(bit(1, 0, 31), 1) << "the corner is transparent";
}

TEST(KernelModuleResources, VersionBlockIsPresent) {
    std::vector<uint8_t> version = ResourceBytes(MAKEINTRESOURCEA(1), RT_VERSION);
    // Three header words, the 16 UTF-16 units of the block's key with its terminator, and the
    // fixed information.
    ASSERT_GT(version.size(), 6u + 32u + 52u);
    // The fixed file information opens with its signature.
    const uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    // The signature is searched for, so the test doesn't depend on the padding in front of it.
    EXPECT_NE(std::search(version.begin(), version.end(), std::begin(signature), std::end(signature)), version.end());
}

}  // namespace
