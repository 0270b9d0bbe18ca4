// Reading a classic dialog template: a bounded reader that cannot step past
// the end of the bytes it was given.
#include "platform/win32/user/dialog_template.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    bool Word(WORD* value) { return Take(value, sizeof *value); }
    bool Dword(DWORD* value) { return Take(value, sizeof *value); }
    bool Short(short* value) { return Take(value, sizeof *value); }

    // Moves to the next multiple of 'unit' from the start of the template.
    bool Align(size_t unit) {
        // Rounds up: with unit 4, offset 18 becomes 20 and offset 20 stays.
        size_t next = (offset_ + unit - 1) / unit * unit;
        if (next > size_) return false;
        offset_ = next;
        return true;
    }
    bool Skip(size_t bytes) {
        // offset_ never exceeds size_, so this subtraction cannot wrap, whereas offset_ + bytes
        // could.
        if (bytes > size_ - offset_) return false;
        offset_ += bytes;
        return true;
    }
    const BYTE* Here() const { return data_ + offset_; }
    bool AtEnd() const { return offset_ >= size_; }

    // A zero-terminated UTF-16 string, converted to ANSI.
    bool String(std::string* text) {
        std::u16string wide;
        for (;;) {
            WORD unit;
            if (!Word(&unit)) return false;
            if (unit == 0) break;
            if (wide.size() >= kTemplateStringLimit) return false;
            wide.push_back(static_cast<char16_t>(unit));
        }
        text->clear();
        if (wide.empty()) return true;
        int length = static_cast<int>(wide.size());
        int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), length, nullptr, 0, nullptr,
                                        nullptr);
        if (bytes <= 0) return true;  // unconvertible text reads as empty
        text->resize(static_cast<size_t>(bytes));
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()), length, &(*text)[0], bytes, nullptr,
                            nullptr);
        return true;
    }

    // 0x0000 (nothing), 0xFFFF + ordinal, or a string.
    bool Name(TemplateName* name) {
        WORD first;
        if (!Word(&first)) return false;
        if (first == 0xFFFF) {
            name->isOrdinal = true;
            return Word(&name->ordinal);
        }
        // The record keeps its defaults here, so callers pass a fresh one.
        if (first == 0) return true;
        // The word just read is the string's first character, so step back and let String read it
        // again.
        offset_ -= sizeof first;
        return String(&name->text);
    }

private:
    bool Take(void* value, size_t bytes) {
        if (bytes > size_ - offset_) return false;
        // Copied bytewise because a field may sit at an address unaligned for its type.
        std::memcpy(value, data_ + offset_, bytes);
        offset_ += bytes;
        return true;
    }

    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
};

bool ReadItem(TemplateReader& in, DialogItem* item) {
    if (!in.Align(4)) return false;
    if (!in.Dword(&item->style) || !in.Dword(&item->exStyle)) return false;
    if (!in.Short(&item->x) || !in.Short(&item->y) || !in.Short(&item->cx) || !in.Short(&item->cy)) return false;
    if (!in.Word(&item->id)) return false;
    if (!in.Name(&item->className) || !in.Name(&item->title)) return false;
    // Creation data: a size word that counts itself, then the data.
    const BYTE* data = in.Here();
    WORD bytes;
    if (!in.Word(&bytes)) return false;
    if (bytes != 0) {
        // A size of 6 skips 4 more bytes; a size of 1 would make the subtraction wrap.
        if (bytes < sizeof bytes || !in.Skip(bytes - sizeof bytes)) return false;
        // Points into the caller's buffer, which must outlive the item.
        item->creationData = data;
    }
    return true;
}

}  // namespace

const char* ItemClassForOrdinal(WORD ordinal) {
    switch (ordinal) {
    case 0x0080: return "Button";
    case 0x0081: return "Edit";
    case 0x0082: return "Static";
    case 0x0083: return "ListBox";
    case 0x0084: return "ScrollBar";
    case 0x0085: return "ComboBox";
    default: return "";
    }
}

bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate* out) {
    if (!data || !out) return false;
    TemplateReader in(data, size);
    WORD count;
    if (!in.Dword(&out->style) || !in.Dword(&out->exStyle) || !in.Word(&count)) return false;
    if (!in.Short(&out->x) || !in.Short(&out->y) || !in.Short(&out->cx) || !in.Short(&out->cy)) return false;
    if (!in.Name(&out->menu) || !in.Name(&out->className) || !in.Name(&out->title)) return false;
    // Without this style the font fields are absent and the items follow the title directly.
    if (out->style & DS_SETFONT) {
        out->hasFont = true;
        if (!in.Word(&out->pointSize) || !in.String(&out->face)) return false;
    }
    // Every item takes at least 24 bytes, so the count cannot outrun the data.
    out->items.clear();
    // A count of 65535 in a 240-byte template reserves only 10 items.
    out->items.reserve(std::min<size_t>(count, size / 24));
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        if (!ReadItem(in, &item)) return false;
        out->items.push_back(std::move(item));
    }
    return true;
}

}  // namespace win32
