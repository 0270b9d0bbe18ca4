// Builds compiled resource (.res) data by hand, for tests of the resource
// reader: records of header (sizes, type, name, fields) and data, each
// padded to 4 bytes, after the empty record that opens every .res file.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace restest {

using Id = std::variant<uint16_t, std::u16string>;  // an ordinal or a name

class ResBuilder {
public:
    ResBuilder() { Add(uint16_t(0), uint16_t(0), {}); }

    ResBuilder& Add(const Id& type, const Id& name, const std::vector<uint8_t>& data, uint16_t language = 0x0409) {
        std::vector<uint8_t> header;
        PutId(header, type);
        PutId(header, name);
        while ((header.size() + 8) % 4) header.push_back(0);
        PutDword(header, 0);      // data version
        PutWord(header, 0x1030);  // memory flags
        PutWord(header, language);
        PutDword(header, 0);  // version
        PutDword(header, 0);  // characteristics
        PutDword(bytes_, uint32_t(data.size()));
        PutDword(bytes_, uint32_t(header.size() + 8));
        bytes_.insert(bytes_.end(), header.begin(), header.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        while (bytes_.size() % 4) bytes_.push_back(0);
        return *this;
    }

    // A string table block holding 'strings' at their places 0 to 15.
    static std::vector<uint8_t> StringBlock(const std::vector<std::u16string>& strings) {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < 16; ++i) {
            const std::u16string text = i < strings.size() ? strings[i] : std::u16string();
            PutWord(data, uint16_t(text.size()));
            for (char16_t c : text) PutWord(data, c);
        }
        return data;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    static void PutWord(std::vector<uint8_t>& out, uint32_t value) {
        out.push_back(uint8_t(value));
        out.push_back(uint8_t(value >> 8));
    }
    static void PutDword(std::vector<uint8_t>& out, uint32_t value) {
        PutWord(out, value & 0xFFFF);
        PutWord(out, value >> 16);
    }
    static void PutId(std::vector<uint8_t>& out, const Id& id) {
        if (auto ordinal = std::get_if<uint16_t>(&id)) {
            PutWord(out, 0xFFFF);
            PutWord(out, *ordinal);
            return;
        }
        for (char16_t c : std::get<std::u16string>(id)) PutWord(out, c);
        PutWord(out, 0);
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace restest
