// Strings: the lstr family and the system's own formatter, wvsprintfA.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kFormatLimit = 1024;  // bytes, the terminator included

// Takes an unsigned char so that bytes above 127 stay positive and sort after ASCII.
int FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Output that stops at the formatter's limit.
class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}

    void Put(char c) {
        // Holds back one byte for the terminator that Finish writes: at most 1023 characters are
        // stored and the rest are dropped silently.
        if (length_ < kFormatLimit - 1) buffer_[length_++] = c;
    }
    void Put(const char* text, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(text[i]);
    }
    void Repeat(char c, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(c);
    }
    int Finish() {
        buffer_[length_] = '\0';
        // Counts the characters stored, not those the full text would have needed.
        return int(length_);
    }

private:
    char* buffer_;
    size_t length_ = 0;
};

struct Spec {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    size_t width = 0;
    // Kept apart from the value because a precision of 0 has a meaning of its own: "%.0s" writes
    // no text, while "%s" writes it all.
    bool hasPrecision = false;
    size_t precision = 0;
    bool wide = false;    // 'l' prefix
    bool narrow = false;  // 'h' prefix
};

// Writes 'body' padded to the conversion's width; 'prefix' (a sign or 0x) goes
// before zero padding, as the formatter places it.
void Pad(Output& out, const Spec& spec, const std::string& prefix, const std::string& body, bool zeroAllowed) {
    size_t length = prefix.size() + body.size();
    size_t padding = spec.width > length ? spec.width - length : 0;
    // Left alignment overrides the zero flag. For -42, "%05d" gives "-0042" and "%-5d" gives "-42"
    // and two spaces.
    bool zeros = spec.zero && !spec.left && zeroAllowed;
    if (!spec.left && !zeros) out.Repeat(' ', padding);
    out.Put(prefix.data(), prefix.size());
    if (zeros) out.Repeat('0', padding);
    out.Put(body.data(), body.size());
    if (spec.left) out.Repeat(' ', padding);
}

std::string Digits(uint32_t value, unsigned base, bool upper, const Spec& spec) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    // The body runs once even for 0, which therefore gives "0". Digits come out lowest first,
    // hence the insertion at the front.
    do {
        digits.insert(digits.begin(), set[value % base]);
        value /= base;
    } while (value);
    // A precision is the least number of digits.
    if (spec.hasPrecision && digits.size() < spec.precision) digits.insert(0, spec.precision - digits.size(), '0');
    return digits;
}

std::string Narrowed(LPCWSTR text, const Spec& spec) {
    size_t count = 0;
    while (text[count] && (!spec.hasPrecision || count < spec.precision)) ++count;
    // WideCharToMultiByte treats a length of 0 as an error, so empty text returns early. The
    // precision counts UTF-16 units here, not converted bytes.
    if (count == 0) return std::string();
    int needed = WideCharToMultiByte(CP_ACP, 0, text, int(count), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(needed > 0 ? needed : 0), '\0');
    if (needed > 0) WideCharToMultiByte(CP_ACP, 0, text, int(count), result.data(), needed, nullptr, nullptr);
    return result;
}

}  // namespace

int lstrcmpiA(LPCSTR a, LPCSTR b) {
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++left, ++right) {
        int difference = FoldAscii(*left) - FoldAscii(*right);
        // Equal bytes with *left at zero mean both texts ended together. If one ends sooner, the
        // difference is already nonzero, so neither pointer passes its terminator.
        if (difference != 0 || !*left) return difference < 0 ? -1 : difference > 0 ? 1 : 0;
    }
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
    int difference = std::strcmp(a ? a : "", b ? b : "");
    // strcmp promises only the sign of its result; this reduces it to -1, 0 or 1.
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

int lstrlenA(LPCSTR text) { return text ? int(std::strlen(text)) : 0; }

// Nothing here knows the size of the destination: the caller must provide room for the text and
// its terminator.
LPSTR lstrcpyA(LPSTR to, LPCSTR from) {
    if (!to || !from) return nullptr;
    return std::strcpy(to, from);
}

LPSTR lstrcpynA(LPSTR to, LPCSTR from, int size) {
    if (!to || !from) return nullptr;
    if (size <= 0) return to;
    int i = 0;
    // size includes the terminator, so size 4 turns "hello" into "hel" and size 1 gives an empty
    // string.
    for (; i < size - 1 && from[i]; ++i) to[i] = from[i];
    to[i] = '\0';
    return to;
}

LPSTR lstrcatA(LPSTR to, LPCSTR from) {
    if (!to || !from) return nullptr;
    return std::strcat(to, from);
}

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
    if (!buffer) return 0;
    Output out(buffer);
    if (!format) return out.Finish();
    va_list list;
    // Arguments are taken from a copy, so the caller's va_list does not advance. Every exit after
    // this point must reach va_end.
    va_copy(list, arguments);
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        // A lone '%' at the end writes nothing. Leaving the loop here matters, since its ++p would
        // otherwise step past the terminator.
        if (!*++p) break;
        Spec spec;
        // Only zeros ahead of the width count as flags: in "%05d" the 0 is a flag, while in "%10d"
        // the 1 ends this loop and the 0 belongs to the width.
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '#')
                spec.alternate = true;
            else
                break;
        }
        for (; *p >= '0' && *p <= '9'; ++p) spec.width = spec.width * 10 + size_t(*p - '0');
        if (*p == '.') {
            spec.hasPrecision = true;
            for (++p; *p >= '0' && *p <= '9'; ++p) spec.precision = spec.precision * 10 + size_t(*p - '0');
        }
        // The prefix matters only to the character and text conversions; the numeric ones take 32
        // bits with or without it.
        if (*p == 'l')
            spec.wide = true, ++p;
        else if (*p == 'h')
            spec.narrow = true, ++p;
        if (!*p) break;

        switch (*p) {
        case 'd':
        case 'i': {
            int32_t value = va_arg(list, int32_t);
            // Negated as unsigned because the lowest value, -2147483648, has no positive int32_t;
            // this yields 2147483648.
            uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
            // A precision turns zero padding off: "%05.3d" with 7 gives two spaces and "007".
            Pad(out, spec, value < 0 ? "-" : "", Digits(magnitude, 10, false, spec), !spec.hasPrecision);
            break;
        }
        case 'u': Pad(out, spec, "", Digits(va_arg(list, uint32_t), 10, false, spec), !spec.hasPrecision); break;
        case 'x':
        case 'X': {
            uint32_t value = va_arg(list, uint32_t);
            bool upper = *p == 'X';
            std::string prefix = spec.alternate && value ? (upper ? "0X" : "0x") : "";
            Pad(out, spec, prefix, Digits(value, 16, upper, spec), !spec.hasPrecision);
            break;
        }
        case 'c':
        case 'C': {
            int value = va_arg(list, int);
            bool wideChar = (*p == 'C' && !spec.narrow) || (*p == 'c' && spec.wide);
            std::string body;
            if (wideChar) {
                WCHAR unit[2] = {WCHAR(value), 0};
                // The default Spec keeps a precision in the format from cutting the character
                // away.
                body = Narrowed(unit, Spec{});
            } else {
                body.assign(1, char(value));
            }
            Pad(out, spec, "", body, true);
            break;
        }
        case 's':
        case 'S': {
            // A capital S means wide text unless 'h' precedes it, and a small s means narrow text
            // unless 'l' does. The choice must match the pointer type the caller passed.
            bool wideText = (*p == 'S' && !spec.narrow) || (*p == 's' && spec.wide);
            std::string body;
            if (wideText) {
                LPCWSTR text = va_arg(list, LPCWSTR);
                body = text ? Narrowed(text, spec) : "(null)";
            } else {
                LPCSTR text = va_arg(list, LPCSTR);
                if (!text) text = "(null)";
                size_t length = 0;
                while (text[length] && (!spec.hasPrecision || length < spec.precision)) ++length;
                body.assign(text, length);
            }
            Pad(out, spec, "", body, true);
            break;
        }
        default:  // "%%" and any unknown type: the character itself
            out.Put(*p);
            break;
        }
    }
    va_end(list);
    return out.Finish();
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return length;
}
