// Tokens and numbers in code-page-aware texts.
#include "support/tokens.h"

#include <windows.h>

#include "support/code_page.h"

// Cuts texts into tokens and reads numbers from them, stepping with NextChar and comparing through
// CharValue. A double-byte character's value is at least 256, so its trail byte cannot match a
// delimiter or digit. TokenInt chains TokenAt and ParseInt, while ParseTriple cuts its text in
// place first.
static const uint16_t kBlank = 32;
static const uint16_t kQuote = '"';
static const uint16_t kMinus = '-';
static const uint16_t kComma = ',';

const char* SkipBlanks(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && CharValue(p) <= kBlank) p = NextChar(p);
    return p;
}

const char* FindChar(const char* text, uint16_t c) {
    if (!text) return 0;
    for (const char* p = text; *p; p = NextChar(p))
        if (CharValue(p) == c) return p;
    return 0;
}

const char* TokenAt(const char* text, int n) {
    const char* p = SkipBlanks(text);
    if (!p) return 0;
    for (int i = 0; i < n; ++i) {
        // The search for the closing quote starts after the opening one, which would otherwise
        // match itself. An unquoted token ends only at a blank of value 32, so a tab stays inside
        // it.
        const char* end = CharValue(p) == kQuote ? FindChar(NextChar(p), kQuote) : FindChar(p, kBlank);
        if (!end) return 0;
        p = SkipBlanks(NextChar(end));
    }
    return p;
}

int32_t ParseInt(const char* text) {
    if (!text) return 0;
    // Unsigned arithmetic gives the 32-bit wrap-around of a long digit run
    // without signed overflow.
    uint32_t value = 0;
    int negative = 0;
    for (const char* p = text; *p; p = NextChar(p)) {
        uint16_t c = CharValue(p);
        if (c == kMinus) {
            // Only a flag is set and the digits go on accumulating, so "5-3" gives -53.
            negative = 1;
        } else if (c >= '0' && c <= '9') {
            value = value * 10u + (uint32_t)(c - '0');
        } else if (c >= kBlank) {
            break;
        }
    }
    return (int32_t)(negative ? 0u - value : value);
}

int32_t TokenInt(const char* text, int n, int* found) {
    if (!text) return 0;
    const char* token = TokenAt(text, n);
    if (found) *found = token ? 1 : 0;
    // The token is not cut off from the rest of the text; ParseInt stops at the blank after it.
    return token ? ParseInt(token) : 0;
}

void ParseTriple(char* text, unsigned char* out) {
    if (!out) return;
    out[0] = out[1] = out[2] = 0;
    if (!text) return;
    // Every comma becomes a terminator and starts the next piece; a piece
    // after the third is ignored and a missing one stays 0.
    char* pieces[3] = {text, 0, 0};
    int pieceCount = 1;
    char* p = text;
    while (*p) {
        if (CharValue(p) != kComma) {
            p = (char*)NextChar(p);
            continue;
        }
        *p++ = 0;
        if (pieceCount < 3) pieces[pieceCount++] = p;
    }
    // The first piece goes to the last byte: "1,2,300" stores 44, 2, 1, since 300 is cut to its
    // low 8 bits.
    out[2] = (unsigned char)ParseInt(pieces[0]);
    if (pieces[1]) out[1] = (unsigned char)ParseInt(pieces[1]);
    if (pieces[2]) out[0] = (unsigned char)ParseInt(pieces[2]);
}

int TextEqualsNoCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0 ? 1 : 0; }
