// Code pages: the ANSI code page setting, GetCPInfo, IsDBCSLeadByte and the
// conversions between the code page and UTF-16.
//
// Two code pages are known. 1252 is a table: Latin-1 with its 0x80-0x9F row,
// the five unassigned bytes of that row passing through as the controls of
// the same value, as Windows maps them. 932 goes through iconv one character
// at a time, so that a byte sequence without a character becomes the code
// page's default character instead of stopping the conversion.
#include <windows.h>

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/kernel/ansi_code_page.h"

namespace {

constexpr UINT kWestern = 1252;
constexpr UINT kJapanese = 932;
constexpr char16_t kJapaneseDefault = u'\u30FB';  // what 932 gives a byte sequence it lacks

const char16_t kWesternRow80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool Known(UINT codePage) { return codePage == kWestern || codePage == kJapanese; }

UINT FromEnvironment() {
    const char* setting = std::getenv("WIN32_ACP");
    if (!setting) return kWestern;
    UINT value = static_cast<UINT>(std::strtoul(setting, nullptr, 10));
    return Known(value) ? value : kWestern;
}

std::atomic<UINT>& Setting() {
    static std::atomic<UINT> setting{FromEnvironment()};
    return setting;
}

// 0 for an unknown code page.
UINT Resolve(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_OEMCP) return win32::AnsiCodePage();
    return Known(codePage) ? codePage : 0;
}

bool IsJapaneseLead(BYTE byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// One iconv descriptor per direction and thread: descriptors keep state and
// must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter() {
        if (descriptor_ != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of 'in' into 'out'; the bytes written, or 0 when iconv refuses.
    size_t Convert(const void* in, size_t inSize, void* out, size_t outSize) {
        if (descriptor_ == reinterpret_cast<iconv_t>(-1)) return 0;
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char* inPointer = static_cast<char*>(const_cast<void*>(in));
        char* outPointer = static_cast<char*>(out);
        size_t inLeft = inSize, outLeft = outSize;
        if (iconv(descriptor_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) || inLeft)
            return 0;
        return outSize - outLeft;
    }

private:
    iconv_t descriptor_;
};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

Converter& JapaneseToWide() {
    thread_local Converter converter(kUtf16, "CP932");
    return converter;
}

Converter& WideToJapanese() {
    thread_local Converter converter("CP932", kUtf16);
    return converter;
}

// Decodes the character at text[0..available); sets 'used' to its bytes.
char16_t Decode(UINT codePage, const BYTE* text, size_t available, size_t* used) {
    *used = 1;
    BYTE first = text[0];
    if (codePage == kWestern) return first >= 0x80 && first <= 0x9F ? kWesternRow80[first - 0x80] : char16_t(first);
    if (first < 0x80) return char16_t(first);
    if (IsJapaneseLead(first)) {
        if (available < 2 || text[1] == 0) return kJapaneseDefault;  // a lead byte cut off by the end
        *used = 2;
    }
    char16_t wide = 0;
    return JapaneseToWide().Convert(text, *used, &wide, sizeof wide) == sizeof wide ? wide : kJapaneseDefault;
}

// Encodes one UTF-16 unit; the bytes written to out[0..2), or 0 when the
// code page has no such character.
size_t Encode(UINT codePage, char16_t wide, BYTE out[2]) {
    if (codePage == kWestern) {
        if (wide < 0x80 || (wide >= 0xA0 && wide <= 0xFF)) {
            out[0] = BYTE(wide);
            return 1;
        }
        for (int i = 0; i < 32; ++i) {
            if (kWesternRow80[i] == wide) {
                out[0] = BYTE(0x80 + i);
                return 1;
            }
        }
        return 0;
    }
    if (wide < 0x80) {
        out[0] = BYTE(wide);
        return 1;
    }
    if (wide >= 0xD800 && wide <= 0xDFFF) return 0;
    return WideToJapanese().Convert(&wide, sizeof wide, out, 2);
}

}  // namespace

namespace win32 {

UINT AnsiCodePage() { return Setting().load(); }

bool SetAnsiCodePage(UINT codePage) {
    if (!Known(codePage)) return false;
    Setting().store(codePage);
    return true;
}

bool IsDoubleByteCodePage(UINT codePage) { return Resolve(codePage) == kJapanese; }

}  // namespace win32

BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
    UINT resolved = Resolve(codePage);
    if (!resolved || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(info, 0, sizeof *info);
    info->DefaultChar[0] = '?';
    if (resolved == kJapanese) {
        info->MaxCharSize = 2;
        const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
        std::memcpy(info->LeadByte, ranges, sizeof ranges);
    } else {
        info->MaxCharSize = 1;
    }
    return TRUE;
}

BOOL IsDBCSLeadByte(BYTE byte) { return win32::AnsiCodePage() == kJapanese && IsJapaneseLead(byte); }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int count, LPWSTR wide, int wideSize) {
    UINT resolved = Resolve(codePage);
    if (!resolved || !text || count == 0 || count < -1 || wideSize < 0 || (wideSize > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
    size_t total = count == -1 ? std::strlen(text) + 1 : size_t(count);
    int written = 0;
    for (size_t at = 0; at < total;) {
        size_t used = 1;
        char16_t unit = bytes[at] == 0 ? u'\0' : Decode(resolved, bytes + at, total - at, &used);
        if (wideSize > 0) {
            if (written == wideSize) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            wide[written] = unit;
        }
        ++written;
        at += used;
    }
    return written;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int count, LPSTR text, int textSize,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    UINT resolved = Resolve(codePage);
    if (!resolved || !wide || count == 0 || count < -1 || textSize < 0 || (textSize > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t total = 0;
    if (count == -1) {
        while (wide[total]) ++total;
        ++total;
    } else {
        total = size_t(count);
    }
    // The replacement: the caller's first character, else '?'.
    BYTE fallback[2] = {'?', 0};
    size_t fallbackSize = 1;
    if (defaultChar && defaultChar[0]) {
        fallback[0] = BYTE(defaultChar[0]);
        if (resolved == kJapanese && IsJapaneseLead(fallback[0]) && defaultChar[1]) {
            fallback[1] = BYTE(defaultChar[1]);
            fallbackSize = 2;
        }
    }
    if (usedDefault) *usedDefault = FALSE;
    int written = 0;
    for (size_t at = 0; at < total; ++at) {
        BYTE encoded[2];
        size_t length = Encode(resolved, wide[at], encoded);
        if (length == 0) {
            std::memcpy(encoded, fallback, fallbackSize);
            length = fallbackSize;
            if (usedDefault) *usedDefault = TRUE;
        }
        if (textSize > 0) {
            if (size_t(textSize - written) < length) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            std::memcpy(text + written, encoded, length);
        }
        written += int(length);
    }
    return written;
}
