// DrawTextA: text laid out in a rectangle, line by line, with the DC's font.
//
// The text is first freed of its mnemonic marks ("&x" underlines x, "&&" is
// "&"), then cut into lines at line ends and, with DT_WORDBREAK, before the
// word that would cross the right edge. Break points are spaces (which are
// dropped at a break) and the gaps after double-byte characters, which a
// Japanese line may break between. Each line is measured and drawn with the
// GDI text functions.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The character's length in bytes: 2 for a double-byte character whose
// trail byte is there, else 1.
size_t CharLength(const std::string& text, size_t at) {
    return IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

struct Prepared {
    std::string text;
    size_t underline = std::string::npos;  // byte offset of the mnemonic character
};

Prepared StripPrefixes(const char* text, size_t length, bool keepPrefixes) {
    Prepared out;
    std::string raw(text, length);
    for (size_t i = 0; i < raw.size();) {
        size_t n = CharLength(raw, i);
        if (!keepPrefixes && raw[i] == '&' && i + 1 < raw.size()) {
            ++i;  // the mark goes; the character after it stays, "&&" leaving one "&"
            n = CharLength(raw, i);
            if (raw[i] != '&') out.underline = out.text.size();
        }
        out.text.append(raw, i, n);
        i += n;
    }
    return out;
}

struct Line {
    size_t begin;
    size_t end;  // exclusive, trailing break spaces left out
    LONG width;
};

LONG Measure(HDC dc, const std::string& text, size_t begin, size_t end) {
    SIZE size{};
    if (end <= begin) return 0;
    GetTextExtentPoint32A(dc, text.data() + begin, static_cast<int>(end - begin), &size);
    return size.cx;
}

// Cuts one paragraph [begin, end) into lines no wider than 'limit' where
// break points allow.
void BreakParagraph(HDC dc, const std::string& text, size_t begin, size_t end, LONG limit, bool wrap,
                    std::vector<Line>* lines) {
    if (!wrap) {
        lines->push_back({begin, end, Measure(dc, text, begin, end)});
        return;
    }
    size_t start = begin;
    while (true) {
        // Extend word by word while the line still fits; advances add up,
        // so each piece is measured once.
        size_t fitEnd = start;
        LONG width = 0;
        bool any = false;
        size_t i = start;
        while (i < end) {
            // The next break point after i: the end of a run of non-space
            // characters, or just after a double-byte character.
            size_t wordEnd = i;
            while (wordEnd < end && text[wordEnd] == ' ') ++wordEnd;
            while (wordEnd < end && text[wordEnd] != ' ') {
                size_t n = CharLength(text, wordEnd);
                wordEnd += n;
                if (n == 2) break;
            }
            LONG piece = Measure(dc, text, i, wordEnd);
            if (any && width + piece > limit) break;
            width += piece;
            fitEnd = wordEnd;
            any = true;
            i = wordEnd;
        }
        size_t resume = fitEnd;
        while (resume < end && text[resume] == ' ') ++resume;
        size_t shown = fitEnd;
        while (shown > start && text[shown - 1] == ' ') --shown;
        lines->push_back({start, shown, Measure(dc, text, start, shown)});
        if (resume >= end) return;
        start = resume;
    }
}

std::vector<Line> LayOut(HDC dc, const std::string& text, LONG limit, UINT format) {
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, text.size(), Measure(dc, text, 0, text.size())});
        return lines;
    }
    bool wrap = (format & DT_WORDBREAK) != 0;
    size_t begin = 0;
    while (true) {
        size_t newline = text.find('\n', begin);
        size_t end = newline == std::string::npos ? text.size() : newline;
        size_t paragraphEnd = end > begin && text[end - 1] == '\r' ? end - 1 : end;
        BreakParagraph(dc, text, begin, paragraphEnd, limit, wrap, &lines);
        if (newline == std::string::npos) break;
        begin = newline + 1;
        if (begin >= text.size()) break;
    }
    return lines;
}

void Underline(HDC dc, const std::string& text, const Line& line, size_t at, int x, int y, const TEXTMETRICA& tm,
               const RECT* clip) {
    if (at < line.begin || at >= line.end) return;
    LONG from = Measure(dc, text, line.begin, at);
    LONG width = Measure(dc, text, at, at + CharLength(text, at));
    HBRUSH ink = CreateSolidBrush(GetTextColor(dc));
    if (!ink) return;
    RECT bar{x + from, y + tm.tmAscent + 1, x + from + width, y + tm.tmAscent + 2};
    if (!clip || IntersectRect(&bar, &bar, clip)) FillRect(dc, &bar, ink);
    DeleteObject(ink);
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    TEXTMETRICA tm{};
    if (!text || !rect || !GetTextMetricsA(dc, &tm)) return 0;
    size_t length = count < 0 ? std::string::traits_type::length(text) : static_cast<size_t>(count);
    Prepared prepared = StripPrefixes(text, length, (format & DT_NOPREFIX) != 0);
    const std::string& body = prepared.text;
    LONG limit = rect->right - rect->left;
    std::vector<Line> lines = LayOut(dc, body, limit, format);
    int lineHeight = tm.tmHeight;
    long long textHeight = static_cast<long long>(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        if (!(format & DT_WORDBREAK) || widest > limit) rect->right = rect->left + widest;
        rect->bottom = static_cast<LONG>(std::min<long long>(rect->top + textHeight, INT32_MAX));
        return static_cast<int>(std::min<long long>(textHeight, INT32_MAX));
    }

    long long top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (static_cast<long long>(rect->bottom) - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = static_cast<long long>(rect->bottom) - lineHeight;
    }
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    long long y = top;
    for (const Line& line : lines) {
        if (y > INT32_MAX / 2 || y < INT32_MIN / 2) break;
        long long x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (static_cast<long long>(limit) - line.width) / 2;
        else if (format & DT_RIGHT)
            x = static_cast<long long>(rect->right) - line.width;
        if (x > INT32_MAX / 2 || x < INT32_MIN / 2) break;
        ExtTextOutA(dc, static_cast<int>(x), static_cast<int>(y), options, rect, body.data() + line.begin,
                    static_cast<UINT>(line.end - line.begin), nullptr);
        if (prepared.underline != std::string::npos && !(format & DT_HIDEPREFIX))
            Underline(dc, body, line, prepared.underline, static_cast<int>(x), static_cast<int>(y), tm,
                      options ? rect : nullptr);
        y += lineHeight;
    }
    long long bottom =
        (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top + lineHeight - rect->top : textHeight;
    return static_cast<int>(std::clamp<long long>(bottom, 0, INT32_MAX));
}
