// Reads a classic dialog template field by field, never past its end, so
// that tests can compare a template's items before and after its font was
// replaced.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace paneltest {

// Turns the bytes of a dialog template into a Template with its list of Items. Walk drives a
// Reader, a cursor whose reads return false when too few bytes are left, and stops at the first
// failure, leaving wellFormed false and the fields only partly filled. Callers should therefore
// check wellFormed before relying on the rest.
struct Item {
    DWORD style = 0;
    DWORD extendedStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;  // "#n" for an ordinal
    std::u16string text;
    WORD creationBytes = 0;
    size_t offset = 0;  // from the template's start

    // The offset is left out on purpose: a face of another length moves the items without changing
    // them.
    bool operator==(const Item& o) const {
        return style == o.style && extendedStyle == o.extendedStyle && x == o.x && y == o.y && cx == o.cx &&
               cy == o.cy && id == o.id && className == o.className && text == o.text &&
               creationBytes == o.creationBytes;
    }
};

struct Template {
    bool wellFormed = false;
    DWORD style = 0;
    WORD itemCount = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string menu, windowClass, title;
    WORD pointSize = 0;
    std::u16string face;
    // Where the title ends. With DS_SETFONT the point size is here, followed by the face; without
    // it, this is simply the end of the header.
    size_t fontOffset = 0;
    size_t end = 0;  // just after the last item
    std::vector<Item> items;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Word(WORD* out) {
        if (at_ + 2 > size_) return false;
        std::memcpy(out, data_ + at_, 2);
        at_ += 2;
        return true;
    }
    bool Dword(DWORD* out) {
        if (at_ + 4 > size_) return false;
        std::memcpy(out, data_ + at_, 4);
        at_ += 4;
        return true;
    }
    bool Short(short* out) { return Word(reinterpret_cast<WORD*>(out)); }
    bool String(std::u16string* out) {
        out->clear();
        // Running out of data before the zero word ends the loop and reports failure, so an
        // unterminated string is never accepted.
        for (WORD c; Word(&c);) {
            if (c == 0) return true;
            out->push_back(char16_t(c));
        }
        return false;
    }
    bool Field(std::u16string* out) {
        WORD first;
        if (!Word(&first)) return false;
        // 0xFFFF announces an ordinal in the next word instead of text: 0xFFFF 0x0082 becomes
        // "#130".
        if (first == 0xFFFF) {
            WORD ordinal;
            if (!Word(&ordinal)) return false;
            std::string digits = '#' + std::to_string(ordinal);
            *out = std::u16string(digits.begin(), digits.end());
            return true;
        }
        // The word just read was the string's first character, or its terminator if the field is
        // empty, so it is given back.
        at_ -= 2;
        return String(out);
    }
    bool Skip(size_t n) {
        if (at_ + n > size_) return false;
        at_ += n;
        return true;
    }
    // Rounds the offset from the template's start, not the memory address: 5 becomes 8 and 8
    // stays. This may step past the end of the data, in which case the next read fails its bounds
    // check.
    void Align4() { at_ = (at_ + 3) & ~size_t(3); }
    size_t at() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

inline Template Walk(const void* data, size_t size) {
    Template t;
    Reader r(static_cast<const uint8_t*>(data), size);
    DWORD extended;
    if (!r.Dword(&t.style) || !r.Dword(&extended) || !r.Word(&t.itemCount) || !r.Short(&t.x) || !r.Short(&t.y) ||
        !r.Short(&t.cx) || !r.Short(&t.cy) || !r.Field(&t.menu) || !r.Field(&t.windowClass) || !r.Field(&t.title))
        return t;
    t.fontOffset = r.at();
    if ((t.style & DS_SETFONT) && (!r.Word(&t.pointSize) || !r.String(&t.face))) return t;
    for (WORD i = 0; i < t.itemCount; ++i) {
        // Aligning before an item rather than after it keeps trailing padding out of end, and lets
        // a template without items finish right after its header.
        r.Align4();
        Item item;
        item.offset = r.at();
        if (!r.Dword(&item.style) || !r.Dword(&item.extendedStyle) || !r.Short(&item.x) || !r.Short(&item.y) ||
            !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&item.id) || !r.Field(&item.className) ||
            !r.Field(&item.text) || !r.Word(&item.creationBytes) || !r.Skip(item.creationBytes))
            return t;
        t.items.push_back(item);
    }
    t.end = r.at();
    t.wellFormed = true;
    return t;
}

}  // namespace paneltest
