// The token grammar shared by parameter strings and control texts.
//
// Tokens are separated by a single blank followed by any run of characters
// of value 32 or less; a token that starts with a double quote runs to the
// next double quote and may hold blanks. Characters are stepped through in
// the ANSI code page (support/code_page.h) and nothing is read past a
// terminator. Pointer results are null on failure, numbers 0.
#pragma once

#include <stdint.h>

// The first character whose value exceeds 32, or the terminator; null for null.
const char* SkipBlanks(const char* text);

// The first character whose value equals 'c'; null when the text is null,
// empty or has none.
const char* FindChar(const char* text, uint16_t c);

// The start of token 'n' (from 0); null for a null text or when the text has
// no token 'n'.
const char* TokenAt(const char* text, int n);

// The signed integer at 'text': digits accumulate, a minus sign anywhere
// before the end makes the result negative, characters below 32 are passed
// over and any other character ends the number. A long digit run wraps
// around in 32 bits. 0 for a null text or a text without digits.
int32_t ParseInt(const char* text);

// ParseInt of token 'n'; 0 when there is none. When 'found' is not null it
// receives 1 or 0; for a null text it is left untouched.
int32_t TokenInt(const char* text, int n, int* found);

// Three comma-separated integers into out[2], out[1], out[0] (in that
// order), each cut to a byte. Every comma of the writable text becomes a
// zero byte. A missing piece gives 0. A null text gives three zeros; a null
// 'out' does nothing.
void ParseTriple(char* text, unsigned char* out);

// Nonzero when lstrcmpiA finds the texts equal.
int TextEqualsNoCase(const char* a, const char* b);
