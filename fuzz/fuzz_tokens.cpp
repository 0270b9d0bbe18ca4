// The text routines and the token grammar over any text, in code page 1252
// and 932: every pointer they return lies on a character of the text (or
// its terminator), nothing is read past the terminator (the text sits in a
// block of exactly its size), and the routines agree with each other.
//
// Input: one byte choosing the code page (odd: 932) and the character
// FindChar looks for, then the text.
#include <windows.h>

#include "fuzz/fuzz_check.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "support/code_page.h"
#include "support/tokens.h"

namespace {

// Every character start of the text, the terminator last, found by stepping
// with NextChar; each step is one or two bytes and stays inside the text.
std::vector<const char*> CharacterStarts(const char* text, size_t length) {
    std::vector<const char*> starts;
    const char* p = text;
    while (*p) {
        starts.push_back(p);
        const char* next = NextChar(p);
        FUZZ_CHECK(next == p + 1 || next == p + 2);
        FUZZ_CHECK(next <= text + length);
        p = next;
    }
    FUZZ_CHECK(p == text + length);
    FUZZ_CHECK(NextChar(p) == p);
    starts.push_back(p);
    return starts;
}

bool IsStart(const std::vector<const char*>& starts, const char* p) {
    for (const char* s : starts)
        if (s == p) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    win32::testkit::SetAnsiCodePage(data[0] & 1 ? 932 : 1252);
    CaptureCodePage();
    const uint16_t wanted = data[0] >> 1;  // a blank, a comma, a quote, a digit...
    std::vector<char> buffer = fuzz::Text(data + 1, size - 1);
    const char* text = buffer.data();
    const size_t length = fuzz::TextLength(buffer);

    const std::vector<const char*> starts = CharacterStarts(text, length);
    const int count = CharCount(text);
    FUZZ_CHECK(count == static_cast<int>(starts.size()) - 1);
    FUZZ_CHECK(CharAdvance(text, count) == text + length);
    FUZZ_CHECK(CharAdvance(text, count + 1) == nullptr);
    for (int i = 0; i < count; ++i) FUZZ_CHECK(CharAdvance(text, i) == starts[i]);

    const char* first = SkipBlanks(text);
    FUZZ_CHECK(IsStart(starts, first));
    for (const char* p = text; p < first; p = NextChar(p)) FUZZ_CHECK(CharValue(p) <= 32);
    FUZZ_CHECK(*first == 0 || CharValue(first) > 32);

    const char* found = FindChar(text, wanted);
    if (found) {
        FUZZ_CHECK(IsStart(starts, found) && *found != 0);
        FUZZ_CHECK(CharValue(found) == wanted);
    }
    for (const char* p = text; p != (found ? found : text + length); p = NextChar(p))
        FUZZ_CHECK(CharValue(p) != wanted);

    // Tokens: starts on characters, in increasing order, each one's number
    // the same as TokenInt's; the first missing token ends the list.
    const char* previous = nullptr;
    int n = 0;
    for (;; ++n) {
        FUZZ_CHECK(n <= count + 1);
        const char* token = TokenAt(text, n);
        int flag = -1;
        const int32_t value = TokenInt(text, n, &flag);
        if (!token) {
            FUZZ_CHECK(flag == 0 && value == 0);
            break;
        }
        FUZZ_CHECK(IsStart(starts, token));
        FUZZ_CHECK(previous == nullptr || token > previous);
        FUZZ_CHECK(flag == 1 && value == ParseInt(token));
        previous = token;
    }
    FUZZ_CHECK(TokenAt(text, n + 1) == nullptr);

    // ParseTriple: only the commas become zero bytes, and only three bytes of
    // the output are written.
    std::vector<char> writable(buffer);
    unsigned char out[7];
    std::memset(out, 0xA5, sizeof out);
    ParseTriple(writable.data(), out + 2);
    FUZZ_CHECK(out[0] == 0xA5 && out[1] == 0xA5 && out[5] == 0xA5 && out[6] == 0xA5);
    for (size_t i = 0; i < length; ++i) FUZZ_CHECK(writable[i] == buffer[i] || (buffer[i] == ',' && writable[i] == 0));
    FUZZ_CHECK(writable[length] == 0);
    const char* firstComma = FindChar(text, ',');
    if (!firstComma) FUZZ_CHECK(out[4] == static_cast<unsigned char>(ParseInt(text)) && out[3] == 0 && out[2] == 0);

    FUZZ_CHECK(TextEqualsNoCase(text, text) == 1);
    return 0;
}
