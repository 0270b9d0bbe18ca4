// The text functions with any bytes, rectangle, flags, face and size, in
// code page 1252 and 932: fonts are made, measured, drawn on a small bitmap
// and deleted; text is measured, drawn with TextOutA, ExtTextOutA and
// DrawTextA (and laid out with DT_CALCRECT), never reading past the bytes
// given; measurements agree with each other, and no GDI object or device
// context is left behind.
//
// Input: one byte choosing the code page (odd: 932), weight, italic and
// underline; two bytes of DrawTextA flags; the rectangle as four signed
// bytes scaled by 3; the height as a signed byte (times 4 when the high bit
// of the width byte is set); one byte of face length (up to 40); the face;
// then the text.
#include <windows.h>

#include <algorithm>

#include "fuzz/fuzz_check.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

constexpr size_t kHeader = 9;
constexpr int kSurface = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const uint8_t choice = data[0];
    win32::testkit::SetAnsiCodePage(choice & 1 ? 932 : 1252);
    const UINT format = (static_cast<UINT>(data[1]) | static_cast<UINT>(data[2]) << 8) &
                        (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_SINGLELINE | DT_NOCLIP |
                         DT_NOPREFIX | DT_HIDEPREFIX);
    RECT rect{static_cast<int8_t>(data[3]) * 3, static_cast<int8_t>(data[4]) * 3, static_cast<int8_t>(data[5]) * 3,
              static_cast<int8_t>(data[6]) * 3};
    int height = static_cast<int8_t>(data[7]) * ((choice & 0x80) ? 4 : 1);
    size_t faceLength = std::min<size_t>(data[8] % 41, size - kHeader);
    std::vector<char> face = fuzz::Text(data + kHeader, faceLength);
    const uint8_t* textBytes = data + kHeader + faceLength;
    const size_t textLength = size - kHeader - faceLength;
    // The text in a block of exactly its size, so that reading past it is caught.
    std::vector<char> text(textBytes, textBytes + textLength);
    text.shrink_to_fit();
    const int count = static_cast<int>(textLength);
    const char* bytes = count ? text.data() : "";  // an empty text is still a text

    const size_t objects = win32::testkit::LiveGdiObjects();
    const size_t dcs = win32::testkit::LiveDeviceContexts();
    HDC dc = CreateCompatibleDC(nullptr);
    FUZZ_CHECK(dc != nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kSurface, kSurface);
    FUZZ_CHECK(bitmap != nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    int weight = (choice & 2) ? FW_BOLD : FW_NORMAL;
    HFONT font = CreateFontA(height, 0, 0, 0, weight, (choice & 4) != 0, (choice & 8) != 0, (choice & 16) != 0,
                             (choice & 32) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, 0, 0, 0, 0, face.data());
    FUZZ_CHECK(font != nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, (choice & 64) ? OPAQUE : TRANSPARENT);

    TEXTMETRICA tm{};
    FUZZ_CHECK(GetTextMetricsA(dc, &tm));
    FUZZ_CHECK(tm.tmHeight == tm.tmAscent + tm.tmDescent && tm.tmHeight > 0);
    SIZE whole{}, first{}, rest{};
    FUZZ_CHECK(GetTextExtentPoint32A(dc, bytes, count, &whole));
    FUZZ_CHECK(whole.cy == tm.tmHeight && whole.cx >= 0);
    // A cut after a single-byte character splits the width exactly.
    int cut = count / 2;
    bool clean = true;
    for (int i = 0; i < cut; ++i)
        if (IsDBCSLeadByte(static_cast<BYTE>(bytes[i]))) {
            clean = false;
            break;
        }
    if (clean) {
        FUZZ_CHECK(GetTextExtentPoint32A(dc, bytes, cut, &first));
        FUZZ_CHECK(GetTextExtentPoint32A(dc, bytes + cut, count - cut, &rest));
        FUZZ_CHECK(first.cx + rest.cx == whole.cx);
    }
    FUZZ_CHECK(TextOutA(dc, rect.left, rect.top, bytes, count));
    FUZZ_CHECK(ExtTextOutA(dc, rect.left, rect.bottom, ETO_OPAQUE | ETO_CLIPPED, &rect, bytes, static_cast<UINT>(count),
                           nullptr));
    RECT drawn = rect;
    DrawTextA(dc, bytes, count, &drawn, format);
    FUZZ_CHECK(EqualRect(&drawn, &rect));
    RECT measured = rect;
    int textHeight = DrawTextA(dc, bytes, count, &measured, format | DT_CALCRECT);
    FUZZ_CHECK(textHeight >= 0 && measured.left == rect.left && measured.top == rect.top);
    FUZZ_CHECK(measured.bottom - measured.top == textHeight);
    DrawFocusRect(dc, &rect);
    DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);

    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    FUZZ_CHECK(DeleteObject(font));
    FUZZ_CHECK(DeleteObject(bitmap));
    FUZZ_CHECK(DeleteDC(dc));
    FUZZ_CHECK(win32::testkit::LiveGdiObjects() == objects);
    FUZZ_CHECK(win32::testkit::LiveDeviceContexts() == dcs);
    return 0;
}
