// Builds classic dialog templates byte by byte for tests, and hands them to
// dialog creation from a locked global block, as a module does.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace dialog_test {

class TemplateBuilder {
public:
    // The header; the item count is filled in by Bytes().
    TemplateBuilder(DWORD style, short x, short y, short cx, short cy, DWORD exStyle = 0) {
        Dword(style);
        Dword(exStyle);
        countAt_ = bytes_.size();
        Word(0);
        Short(x), Short(y), Short(cx), Short(cy);
    }
    // Menu, class and title fields: a string, an ordinal, or nothing.
    TemplateBuilder& Name(const char* text) {
        if (text)
            String(text);
        else
            Word(0);
        return *this;
    }
    TemplateBuilder& Ordinal(WORD ordinal) {
        Word(0xFFFF);
        Word(ordinal);
        return *this;
    }
    TemplateBuilder& Font(WORD points, const char* face) {
        Word(points);
        String(face);
        return *this;
    }
    // An item with a class ordinal (0x80 button ... ) or a class string.
    TemplateBuilder& Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
                          const char* title, std::vector<BYTE> data = {}) {
        ItemHeader(style, x, y, cx, cy, id);
        Ordinal(classOrdinal);
        return ItemTail(title, data);
    }
    TemplateBuilder& Item(DWORD style, short x, short y, short cx, short cy, WORD id, const char* className,
                          const char* title, std::vector<BYTE> data = {}) {
        ItemHeader(style, x, y, cx, cy, id);
        String(className);
        return ItemTail(title, data);
    }
    // An item whose title is an ordinal (a resource id) instead of text.
    TemplateBuilder& ItemWithOrdinalTitle(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
                                          WORD titleOrdinal) {
        ItemHeader(style, x, y, cx, cy, id);
        Ordinal(classOrdinal);
        Ordinal(titleOrdinal);
        Word(0);
        return *this;
    }
    std::vector<BYTE> Bytes() const {
        std::vector<BYTE> out = bytes_;
        std::memcpy(out.data() + countAt_, &items_, sizeof items_);
        return out;
    }

private:
    void ItemHeader(DWORD style, short x, short y, short cx, short cy, WORD id) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        Dword(style);
        Dword(0);
        Short(x), Short(y), Short(cx), Short(cy);
        Word(id);
        ++items_;
    }
    TemplateBuilder& ItemTail(const char* title, const std::vector<BYTE>& data) {
        String(title);
        if (data.empty()) {
            Word(0);
        } else {
            Word(static_cast<WORD>(data.size() + 2));
            bytes_.insert(bytes_.end(), data.begin(), data.end());
        }
        return *this;
    }
    void String(const char* text) {
        for (const char* c = text; *c; ++c) Word(static_cast<unsigned char>(*c));
        Word(0);
    }
    void Word(WORD v) { Raw(&v, sizeof v); }
    void Short(short v) { Raw(&v, sizeof v); }
    void Dword(DWORD v) { Raw(&v, sizeof v); }
    void Raw(const void* p, size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }

    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
    WORD items_ = 0;
};

// The template copied into a locked global block, freed on destruction.
class GlobalTemplate {
public:
    explicit GlobalTemplate(const std::vector<BYTE>& bytes) {
        block_ = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        data_ = static_cast<BYTE*>(GlobalLock(block_));
        if (data_) std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GlobalTemplate() {
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    LPCDLGTEMPLATEA get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(data_); }

private:
    HGLOBAL block_ = nullptr;
    BYTE* data_ = nullptr;
};

}  // namespace dialog_test
