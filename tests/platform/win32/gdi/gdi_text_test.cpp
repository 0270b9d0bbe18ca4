// Fonts and text: objects, metrics against the font file's own advances, and
// where DrawTextA and ExtTextOutA put their ink.
#include <gtest/gtest.h>
#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/display.h"
#include "platform/win32/testkit/gdi_counts.h"

// Rectangles compare and print as values (found by argument lookup, so here).
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);

// The 8-point dialog font at 96 dpi, with a face no machine has installed.
HFONT DialogFont(const char* face = "MS Sans Serif", int weight = FW_NORMAL, BOOL underline = FALSE) {
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Text drawn on a white 32-bit bitmap in a memory DC.
class Text : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 60;

    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        oldBitmap = SelectObject(dc, bitmap);
        font = DialogFont();
        oldFont = SelectObject(dc, font);
        ASSERT_NE(oldFont, nullptr);
        Clear();
    }
    void TearDown() override {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
        EXPECT_EQ(win32::testkit::LiveGdiObjects(), 0u);
    }
    void Clear() {
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &all, white);
        SetTextColor(dc, kInk);
        SetBkMode(dc, TRANSPARENT);
    }
    // The bounds of every pixel that is not paper; empty when there is none.
    RECT Ink(COLORREF paper = kPaper) {
        RECT box{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (GetPixel(dc, x, y) != paper) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    int Width(const char* text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size));
        return size.cx;
    }
    TEXTMETRICA Metrics() {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc, &tm));
        return tm;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
};

// The dialog face's file as scripts/setup.sh installs it (fonts-liberation
// 1.07), and a newer face of the same family that other packages bring
// (fonts-liberation2), which setup installs too so that the choice between
// them is tested on every machine.
const char kSetupFace[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kNewerFace[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The file fontconfig gives for a family, as the oracle's font.
std::string FontFile(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

TEST(Fonts, ObjectsDescribeThemselvesAndAreCounted) {
    size_t before = win32::testkit::LiveGdiObjects();
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                             "A face name far longer than thirty-one bytes");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), before + 1);
    LOGFONTA back{};
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof back));
    ASSERT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(std::string(back.lfFaceName), std::string("A face name far longer than thirty-one bytes").substr(0, 31));
    EXPECT_EQ(GetObjectA(GetStockObject(WHITE_BRUSH), sizeof back, &back), 0);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(win32::testkit::LiveGdiObjects(), before);
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), 0);  // gone
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT})
        EXPECT_EQ(GetObjectType(GetStockObject(stock)), static_cast<DWORD>(OBJ_FONT)) << stock;
}

TEST_F(Text, ExtentIsTheSumOfTheFontFilesAdvances) {
    // The oracle: the setup's Arial-compatible face, read directly, hinted
    // for one-bit output at 11 pixels to the em.
    std::string file = std::filesystem::exists(kSetupFace) ? kSetupFace : FontFile("Arial");
    ASSERT_FALSE(file.empty());
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 11);
    for (const char* text : {"Threshold", "Breakpoint", "Lock Sliders", "100%", "W", "",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"}) {
        SCOPED_TRACE(text);
        int sum = 0;
        for (const char* c = text; *c; ++c) {
            ASSERT_EQ(FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_TARGET_MONO), 0);
            sum += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        EXPECT_EQ(Width(text), sum);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // An Arial-compatible 11-pixel face: 12 pixels high (10 above the
    // baseline, 2 below), letters averaging 6 pixels.
    TEXTMETRICA tm = Metrics();
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmInternalLeading, 1);
    EXPECT_EQ((Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2, 6);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &size));
}

// 'text' rendered from 'file' by FreeType at 11 pixels, one bit a pixel, the
// pen starting at (x, baseline): 1 where there is ink, rows of kWidth.
std::vector<uint8_t> FileInk(const char* file, const char* text, int x, int baseline, int width, int height) {
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) return ink;
    if (FT_New_Face(library, file, 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, 11);
        for (const char* c = text; *c; ++c) {
            if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) break;
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col) {
                    const int px = x + face->glyph->bitmap_left + static_cast<int>(col);
                    const int py = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                    const bool on = (b.buffer[row * b.pitch + col / 8] >> (7 - col % 8)) & 1;
                    if (on && px >= 0 && px < width && py >= 0 && py < height) ink[py * width + px] = 1;
                }
            x += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ink;
}

// With the newer face of the family installed beside the setup's, the
// dialog face is still drawn from the setup's file, glyph for glyph, whatever
// fontconfig would prefer.
TEST_F(Text, TheDialogFaceIsTheSetupsWhateverElseIsInstalled) {
    ASSERT_TRUE(std::filesystem::exists(kSetupFace)) << "scripts/setup.sh installs fonts-liberation";
    ASSERT_TRUE(std::filesystem::exists(kNewerFace)) << "scripts/setup.sh installs fonts-liberation2";
    const int ascent = Metrics().tmAscent;
    bool facesDiffer = false;
    for (const char* text : {"10%", "Lock Sliders", "Threshold 0123456789"}) {
        SCOPED_TRACE(text);
        Clear();
        ASSERT_TRUE(TextOutA(dc, 4, 10, text, static_cast<int>(strlen(text))));
        const std::vector<uint8_t> want = FileInk(kSetupFace, text, 4, 10 + ascent, kWidth, kHeight);
        facesDiffer = facesDiffer || want != FileInk(kNewerFace, text, 4, 10 + ascent, kWidth, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) wrong += (GetPixel(dc, x, y) == kInk) != (want[y * kWidth + x] == 1);
        EXPECT_EQ(wrong, 0) << "pixels unlike the setup's face";
    }
    EXPECT_TRUE(facesDiffer) << "the two faces draw these texts alike, so the test shows nothing";
}

TEST_F(Text, WordBreakingBreaksWhereTheWidthsSay) {
    const char text[] = "aaa bbb ccc";
    int two = Width("aaa bbb");
    int lineHeight = Metrics().tmHeight;
    struct Case {
        int width;
        int lines;
    } cases[] = {{Width(text), 1}, {two, 2}, {two - 1, 3}, {Width("aaa"), 3}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RECT r{10, 5, 10 + c.width, 6};
        EXPECT_EQ(DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT), c.lines * lineHeight);
        EXPECT_EQ(r.bottom, 5 + c.lines * lineHeight);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 10 + std::max(c.width, Width("aaa")));  // a word wider than the line widens it
        EXPECT_EQ(Ink(), (RECT{kWidth, kHeight, 0, 0}));           // nothing drawn
    }
    // Without word breaking, only line ends break; the rectangle fits the widest line.
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(DrawTextA(dc, "aaa bbb\r\nc", -1, &r, DT_CALCRECT), 2 * lineHeight);
    EXPECT_EQ(r.right, Width("aaa bbb"));
    r = RECT{0, 0, 1, 1};
    EXPECT_EQ(DrawTextA(dc, "aaa bbb\nc", -1, &r, DT_CALCRECT | DT_SINGLELINE), lineHeight);
    EXPECT_EQ(DrawTextA(dc, nullptr, -1, &r, 0), 0);
    EXPECT_EQ(DrawTextA(dc, "x", -1, nullptr, 0), 0);
}

TEST_F(Text, GlyphsLandInsideTheirRectangleAlignedAsAsked) {
    const RECT box{40, 10, 160, 50};
    int width = Width("Threshold");
    int height = Metrics().tmHeight;
    struct Case {
        const char* what;
        UINT format;
        int left;  // where the text's cell starts
        int top;
    } cases[] = {
        {"left, top", DT_LEFT | DT_SINGLELINE, 40, 10},
        {"centre", DT_CENTER | DT_SINGLELINE, 40 + (120 - width) / 2, 10},
        {"right", DT_RIGHT | DT_SINGLELINE, 160 - width, 10},
        {"centre, middle", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 40 + (120 - width) / 2, 10 + (40 - height) / 2},
        {"bottom", DT_BOTTOM | DT_SINGLELINE, 40, 50 - height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        RECT r = box;
        DrawTextA(dc, "Threshold", -1, &r, c.format);
        RECT ink = Ink();
        // The ink sits inside the text's cell, touching it within a pixel at
        // the left and right (T and d have no wide side bearings).
        EXPECT_GE(ink.left, c.left);
        EXPECT_LE(ink.left, c.left + 1);
        EXPECT_LE(ink.right, c.left + width);
        EXPECT_GE(ink.right, c.left + width - 2);
        EXPECT_GE(ink.top, c.top);
        EXPECT_LE(ink.bottom, c.top + height);
        EXPECT_GE(ink.bottom, c.top + 9);  // down to the baseline, 10 below the cell top
    }
    // Clipped to the rectangle, and ETO_OPAQUE fills it with the background colour.
    Clear();
    RECT narrow{40, 10, 50, 50};
    DrawTextA(dc, "Threshold", -1, &narrow, DT_LEFT);
    EXPECT_LE(Ink().right, 50);
    Clear();
    SetBkColor(dc, RGB(0, 0, 255));
    RECT fill{5, 5, 15, 15};
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr));
    EXPECT_EQ(Ink(), fill);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
    Clear();
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &fill, "WWWW", 4, nullptr));
    EXPECT_EQ(Ink(), fill);
    // OPAQUE mode fills the text's cells.
    Clear();
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 0, 0));
    EXPECT_TRUE(TextOutA(dc, 3, 4, "ab", 2));
    EXPECT_EQ(Ink(), (RECT{3, 4, 3 + Width("ab"), 4 + height}));
}

TEST_F(Text, AnAmpersandUnderlinesTheNextCharacter) {
    RECT r{10, 10, 190, 50};
    DrawTextA(dc, "&Lock", -1, &r, DT_LEFT | DT_SINGLELINE);
    RECT marked = Ink();
    Clear();
    DrawTextA(dc, "Lock", -1, &r, DT_LEFT | DT_SINGLELINE);
    RECT plain = Ink();
    // The underline runs under the L, one row below the baseline (row 19).
    EXPECT_EQ(marked.bottom, 10 + Metrics().tmAscent + 2);
    EXPECT_GT(marked.bottom, plain.bottom);
    Clear();
    DrawTextA(dc, "&Lock", -1, &r, DT_LEFT | DT_SINGLELINE);
    int row = 10 + Metrics().tmAscent + 1;
    EXPECT_EQ(GetPixel(dc, 10, row), kInk);
    EXPECT_EQ(GetPixel(dc, 10 + Width("L"), row), kPaper);
    // "&&" is one ampersand; DT_NOPREFIX keeps the marks as text.
    RECT calc{0, 0, 1, 1};
    DrawTextA(dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Width("a&b"));
    calc = RECT{0, 0, 1, 1};
    DrawTextA(dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Width("a&&b"));
}

TEST(TextCodePage, DoubleByteTextIsDrawnWithAJapaneseFace) {
    ASSERT_TRUE(win32::testkit::SetAnsiCodePage(932));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 30);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    // Two double-byte characters are two glyphs of a full em each; a lead
    // byte cut off by the end is one more character.
    SIZE two{}, cut{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "\x82\xa0\x82\xa2", 4, &two));
    EXPECT_EQ(two.cx, 24);
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "\x82\xa0\x82\xa2\x82", 5, &cut));
    EXPECT_GT(cut.cx, two.cx);
    RECT all{0, 0, 100, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(dc, 2, 2, "\x82\xa0", 2));  // HIRAGANA LETTER A
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) inked += GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_GT(inked, 10);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    win32::testkit::SetAnsiCodePage(1252);
}

TEST(DeviceCaps, PixelsPerInchFollowTheDisplay) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);  // the memory DC's first bitmap
    EXPECT_TRUE(win32::testkit::SetLogicalDpi(120));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
    EXPECT_FALSE(win32::testkit::SetLogicalDpi(100));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
    EXPECT_TRUE(win32::testkit::SetLogicalDpi(96));
    DeleteDC(dc);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    EXPECT_EQ(MulDiv(-8, 96, 72), -11);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

}  // namespace
