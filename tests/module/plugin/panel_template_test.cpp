// The panel's dialog template with the host's font: the stored template is
// walked before and after, and every item must come out intact.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/module_under_test.h"
#include "panel_template_walker.h"
#include "platform/win32/kernel/kernel_res_builder.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/modules.h"
#include "support/module_instance.h"
#include "plugin/panel_template.h"
#include "resources/resource_ids.h"
#include "support/code_page.h"

namespace {

using paneltest::Template;
using paneltest::Walk;

const DWORD kAddedStyle = WS_SYSMENU | DS_CONTEXTHELP | DS_SETFONT;
// "ＭＳ ゴシック", the fixed face of double-byte systems.
const std::u16string kDoubleByteFace = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The template as stored in 'module'.
Template StoredTemplate(HINSTANCE module, int id) {
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
    if (!resource) return {};
    return Walk(LockResource(LoadResource(module, resource)), SizeofResource(module, resource));
}

// Walks the adjusted template in its block and frees the block.
Template Adjusted(HGLOBAL block) {
    if (!block) return {};
    Template t = Walk(GlobalLock(block), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return t;
}

class PanelTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        SetModuleInstance(StaticModuleInstance());
        UseCodePage(1252);
        blocks = win32::testkit::LiveGlobalBlocks();
    }
    void TearDown() override {
        win32::testkit::ClearAllocFaults();
        UseCodePage(1252);
        SetModuleInstance(StaticModuleInstance());
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
    }
    void UseCodePage(UINT codePage) {
        ASSERT_TRUE(win32::testkit::SetAnsiCodePage(codePage));
        CaptureCodePage();
    }
    size_t blocks = 0;
};

TEST_F(PanelTemplate, HostFaceAndSizeReplaceThePlaceholderAndTheItemsFollowIntact) {
    const Template stored = StoredTemplate(StaticModuleInstance(), IDD_PANEL);
    ASSERT_TRUE(stored.wellFormed);
    ASSERT_EQ(stored.face, u"GlimmerdeskFontPlaceHolder!");
    ASSERT_EQ(stored.items.size(), 15u);

    // Shorter, as long as, and longer than the placeholder's 27 characters,
    // up to the longest face that fits.
    const struct {
        std::string face;
        WORD points;
    } cases[] = {
        {"", 8},
        {"Sans", 8},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ!", 10},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ!+", 12},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ!+-*/", 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const Template t = Adjusted(LoadPanelTemplate(IDD_PANEL, c.face.c_str(), c.points));
        ASSERT_TRUE(t.wellFormed);
        EXPECT_EQ(t.face, Widen(c.face));
        EXPECT_EQ(t.pointSize, c.points);
        EXPECT_EQ(t.style, stored.style | kAddedStyle);
        EXPECT_EQ(t.style, 0x54000040u | 0x82040u);
        EXPECT_EQ(t.itemCount, stored.itemCount);
        EXPECT_EQ(t.cx, stored.cx);
        EXPECT_EQ(t.cy, stored.cy);
        EXPECT_EQ(t.title, stored.title);
        ASSERT_EQ(t.items.size(), stored.items.size());
        // The first item starts at the 4-byte boundary after the new font.
        size_t fontEnd = t.fontOffset + 2 + (c.face.size() + 1) * 2;
        EXPECT_EQ(t.items[0].offset, (fontEnd + 3) & ~size_t(3));
        for (size_t i = 0; i < t.items.size(); ++i) {
            EXPECT_EQ(t.items[i], stored.items[i]) << "item " << i;
            EXPECT_EQ(t.items[i].offset % 4, 0u) << "item " << i;
        }
    }
}

// A face of 32 characters or more does not fit the conversion buffer; it is
// cut to its first 31 characters, and the template stays well formed.
TEST_F(PanelTemplate, AFaceOfThirtyTwoCharactersOrMoreIsCutToThirtyOne) {
    const Template stored = StoredTemplate(StaticModuleInstance(), IDD_PANEL);
    const std::string thirtyOne = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    for (const std::string& face : {thirtyOne + "5", thirtyOne + "56789", thirtyOne + std::string(200, 'x')}) {
        SCOPED_TRACE(face.size());
        const Template t = Adjusted(LoadPanelTemplate(IDD_PANEL, face.c_str(), 8));
        ASSERT_TRUE(t.wellFormed);
        EXPECT_EQ(t.face, Widen(thirtyOne));
        ASSERT_EQ(t.items.size(), stored.items.size());
        for (size_t i = 0; i < t.items.size(); ++i) EXPECT_EQ(t.items[i], stored.items[i]) << "item " << i;
    }
}

TEST_F(PanelTemplate, ADoubleByteSystemGetsTheFixedFaceAtNinePoints) {
    UseCodePage(932);
    ASSERT_NE(GetSystemMetrics(SM_DBCSENABLED), 0);
    const Template stored = StoredTemplate(StaticModuleInstance(), IDD_PANEL);
    for (const char* hostFace : {"Sans", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}) {
        SCOPED_TRACE(hostFace);
        const Template t = Adjusted(LoadPanelTemplate(IDD_PANEL, hostFace, 8));
        ASSERT_TRUE(t.wellFormed);
        EXPECT_EQ(t.face, kDoubleByteFace);
        EXPECT_EQ(t.pointSize, 9);
        ASSERT_EQ(t.items.size(), stored.items.size());
        for (size_t i = 0; i < t.items.size(); ++i) EXPECT_EQ(t.items[i], stored.items[i]) << "item " << i;
    }
}

TEST_F(PanelTemplate, NoTemplateWhenTheResourceIsMissingOrTheCopyCannotBeAllocated) {
    EXPECT_EQ(LoadPanelTemplate(IDD_PANEL + 1, "Sans", 8), nullptr);
    win32::testkit::FailGlobalAllocAt(1);
    EXPECT_EQ(LoadPanelTemplate(IDD_PANEL, "Sans", 8), nullptr);
}

// Hand-made dialog templates, in a module of their own.
std::vector<uint8_t> DialogBytes(DWORD style, const std::u16string* face, bool oneItem,
                                 const std::u16string& title = u"T") {
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto dword = [&](uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    auto text = [&](const std::u16string& s) {
        for (char16_t c : s) word(c);
        word(0);
    };
    dword(style);
    dword(0);
    word(oneItem ? 1 : 0);
    word(0), word(0), word(50), word(20);
    word(0), word(0);  // no menu, default class
    text(title);
    if (face) {
        word(8);
        text(*face);
    }
    if (oneItem) {
        while (out.size() % 4) out.push_back(0);
        dword(0x50000000), dword(0);
        word(1), word(2), word(30), word(10), word(77);
        word(0xFFFF), word(0x0082);
        text(u"item text");
        word(0);
    }
    return out;
}

TEST_F(PanelTemplate, HandMadeTemplatesWithoutItemsOrWithoutAFontStayWellFormed) {
    const std::u16string shortFace = u"F";
    const std::u16string longFace = u"GlimmerdeskFontPlaceHolder!";
    static restest::ResBuilder res;  // the module reads its resources in place, for its whole life
    res.Add(uint16_t(5), uint16_t(1), DialogBytes(WS_CHILD | DS_SETFONT, &longFace, false))
        .Add(uint16_t(5), uint16_t(2), DialogBytes(WS_CHILD | DS_SETFONT, &shortFace, false))
        .Add(uint16_t(5), uint16_t(3), DialogBytes(WS_CHILD, nullptr, true))
        .Add(uint16_t(5), uint16_t(4), DialogBytes(WS_CHILD | DS_SETFONT, &shortFace, true))
        // Without a font and with an empty title, the longest face moves the
        // items by more than the 64 spare bytes.
        .Add(uint16_t(5), uint16_t(6), DialogBytes(WS_CHILD, nullptr, true, u""));
    // A title that runs to the end of the resource.
    std::vector<uint8_t> truncated = DialogBytes(WS_CHILD | DS_SETFONT, &longFace, true);
    truncated.resize(24);
    res.Add(uint16_t(5), uint16_t(5), truncated);
    HINSTANCE module = win32::testkit::RegisterStaticModule("handmade.dll", res.bytes().data(), res.bytes().size());
    ASSERT_NE(module, nullptr);
    SetModuleInstance(module);

    const std::string longest(31, 'W');
    for (int id : {1, 2, 3, 4, 6}) {
        const Template stored = StoredTemplate(module, id);
        ASSERT_TRUE(stored.wellFormed) << id;
        for (const std::string& face : {std::string("Sans"), longest}) {
            SCOPED_TRACE(std::to_string(id) + " " + face);
            const Template t = Adjusted(LoadPanelTemplate(id, face.c_str(), 11));
            ASSERT_TRUE(t.wellFormed);
            EXPECT_EQ(t.style, stored.style | kAddedStyle);
            EXPECT_EQ(t.title, stored.title);
            EXPECT_EQ(t.face, Widen(face));
            EXPECT_EQ(t.pointSize, 11);
            EXPECT_EQ(t.items, stored.items);
        }
    }
    EXPECT_EQ(LoadPanelTemplate(5, "Sans", 8), nullptr);
}

}  // namespace
