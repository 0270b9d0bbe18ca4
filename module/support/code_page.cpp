// Character stepping over the captured ANSI code page information.
#include "support/code_page.h"

#include <string.h>
#include <windows.h>

// Keeps one process-wide record of the ANSI code page's lead bytes and steps through texts by it.
// CaptureCodePage has to run first: until then the zeroed record makes every byte a character of
// its own. NextChar sets the width of each step, and CharCount and CharAdvance are loops over it.
static CodePageInfo g_codePage;

int CaptureCodePage(void) {
    CPINFO info;
    // Cleared before the query, so that a failed GetCPInfo leaves the single-byte state and no
    // ranges from an earlier capture.
    memset(&g_codePage, 0, sizeof g_codePage);
    if (!GetCPInfo(CP_ACP, &info)) return 0;
    memcpy(g_codePage.leadRanges, info.LeadByte, sizeof g_codePage.leadRanges);
    g_codePage.maxCharSize = info.MaxCharSize;
    g_codePage.isDoubleByte = info.MaxCharSize > 1 ? 1 : 0;
    return 1;
}

const CodePageInfo* CurrentCodePage(void) { return &g_codePage; }

int CharIsLead(unsigned char byte) {
    if (!g_codePage.isDoubleByte) return 0;
    return IsDBCSLeadByte(byte) ? 1 : 0;
}

// True when 'byte' lies in one of the captured lead-byte ranges.
static int InLeadRanges(unsigned char byte) {
    const unsigned char* ranges = g_codePage.leadRanges;
    if (ranges[0] == 0 || byte < ranges[0]) return 0;
    for (int pair = 0; pair < 6; ++pair) {
        unsigned char first = ranges[2 * pair];
        unsigned char last = ranges[2 * pair + 1];
        if (first == 0) return 0;
        if (byte >= first && byte <= last) return 1;
    }
    return 0;
}

const char* NextChar(const char* text) {
    if (!text) return 0;
    if (*text == 0) return text;
    // A lead byte right before the terminator is a character of its own.
    if (InLeadRanges((unsigned char)text[0]) && text[1] != 0) return text + 2;
    return text + 1;
}

uint16_t CharValue(const char* text) {
    if (!text) return 0;
    unsigned char lead = (unsigned char)text[0];
    // In code page 932 the bytes 0x83 0x5C give 0x5C83, so the trail byte is not mistaken for a
    // backslash.
    if (lead != 0 && CharIsLead(lead) && text[1] != 0) return (uint16_t)(lead | ((unsigned char)text[1] << 8));
    return lead;
}

int CharCount(const char* text) {
    int count = 0;
    if (!text) return 0;
    for (const char* p = text; *p; p = NextChar(p)) ++count;
    return count;
}

const char* CharAdvance(const char* text, int n) {
    if (!text) return 0;
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        // Tested before each step: "ab" advanced by 2 gives the terminator, by 3 null.
        if (*p == 0) return 0;
        p = NextChar(p);
    }
    return p;
}
