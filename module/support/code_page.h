// Stepping through 8-bit texts one character at a time in the ANSI code page,
// so that the second byte of a double-byte character is never taken for a
// blank, a quote, a comma or a digit.
//
// No routine here reads past a text's terminator: a lead byte directly before
// the terminator counts as a one-byte character. Pointer results are null for
// a null text unless a function says otherwise.
#pragma once

#include <stdint.h>
#include <windows.h>

// The code page's lead-byte ranges, captured from GetCPInfo(CP_ACP).
struct CodePageInfo {
    unsigned char leadRanges[12];  // up to six (first, last) pairs, ended by a 0 first byte
    uint32_t maxCharSize;          // longest character in bytes
    int32_t isDoubleByte;          // maxCharSize greater than 1
};

// Fills the module-wide record from the system's ANSI code page. Runs at
// module start-up; tests call it again after switching the code page. When
// GetCPInfo fails the record says "single-byte" (no lead ranges). Returns 1
// when the information was read, 0 when it fell back to single-byte.
int CaptureCodePage(void);

// The module-wide record, as last captured.
const CodePageInfo* CurrentCodePage(void);

// Nonzero when 'byte' starts a double-byte character; 0 on a single-byte system.
int CharIsLead(unsigned char byte);

// The next character after the one at 'text'; 'text' itself at the
// terminator; null for a null text.
const char* NextChar(const char* text);

// The character at 'text': the byte itself, or for a double-byte character
// the lead byte in the low 8 bits and the following byte in the high 8 bits.
// 0 for a null text and at the terminator.
uint16_t CharValue(const char* text);

// Characters before the terminator; 0 for null or empty.
int CharCount(const char* text);

// The text after 'n' characters; null when the text is null or has fewer
// than 'n' characters. Advancing over every character gives the terminator.
const char* CharAdvance(const char* text, int n);
