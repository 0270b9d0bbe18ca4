// Resources: compiled .res data read in place, FindResourceA and friends,
// and LoadStringA over string tables of sixteen strings per block.
#include <windows.h>

#include <cstring>

#include "platform/win32/kernel/module.h"
#include "platform/win32/kernel/resources.h"

namespace {

// Reads little-endian values from a span and never steps past its end: a
// read that does not fit marks the reader failed and yields 0.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // The flag never returns to true, so a caller can read several fields in a row and check once
    // at the end.
    bool ok() const { return ok_; }
    size_t position() const { return position_; }

    uint16_t Word() {
        // Zeroed first because Take leaves the array alone when it fails, which is how a failed
        // read comes to yield 0.
        uint8_t raw[2] = {};
        Take(raw, 2);
        return static_cast<uint16_t>(raw[0] | raw[1] << 8);
    }
    uint32_t Dword() {
        uint8_t raw[4] = {};
        Take(raw, 4);
        return uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
    }
    void AlignTo4() {
        // Rounds up from the start of the span, not from a memory address: position 42 becomes 44,
        // and 44 stays. ParseResources starts the span at the record's header.
        size_t aligned = (position_ + 3) & ~size_t(3);
        if (aligned > bytes_.size())
            ok_ = false;
        else
            position_ = aligned;
    }

private:
    void Take(uint8_t* out, size_t count) {
        // position_ never passes the size of the span, so this subtraction cannot wrap, whereas
        // adding count to position_ could.
        if (!ok_ || bytes_.size() - position_ < count) {
            ok_ = false;
            return;
        }
        std::memcpy(out, bytes_.data() + position_, count);
        position_ += count;
    }

    std::span<const std::byte> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

// Characters outside a to z pass unchanged. ReadId and ResourceIdFromArgument both fold with this
// function, so stored and requested names compare equal whatever their ASCII case; folding in only
// one of them would break lookups.
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// A type or name field: 0xFFFF and an ordinal, or a zero-terminated UTF-16 text.
win32::ResourceId ReadId(Reader& reader) {
    win32::ResourceId id;
    uint16_t first = reader.Word();
    if (first == 0xFFFF) {
        id.ordinal = reader.Word();
        return id;
    }
    id.isOrdinal = false;
    // A read past the end ends the loop and leaves a partial text, which ParseResources discards
    // when it checks header.ok(). The ordinal stays 0 here because the comparison of ids covers
    // every field.
    for (uint16_t c = first; reader.ok() && c != 0; c = reader.Word()) id.text.push_back(UpperAscii(c));
    return id;
}

// ParseResources drops a record that matches this wherever it stands in the buffer, not just at
// the front.
bool IsOpeningRecord(const win32::ResourceEntry& entry) {
    return entry.type.isOrdinal && entry.type.ordinal == 0 && entry.name.isOrdinal && entry.name.ordinal == 0 &&
           entry.data.empty();
}

// The entry of the module with that type and name; the caller holds the modules lock.
const win32::ResourceEntry* FindEntry(const win32::Module& module, const win32::ResourceId& type,
                                      const win32::ResourceId& name, DWORD* error) {
    // Separates the two errors: a type with no entry at all, or a type that exists without this
    // name. Language is not compared, so the first match in file order wins, and *error is written
    // only on failure.
    bool typeSeen = false;
    for (const auto& entry : module.resources) {
        if (!(entry.type == type)) continue;
        typeSeen = true;
        if (entry.name == name) return &entry;
    }
    *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

// The entry behind an HRSRC, if it is one of the module's.
const win32::ResourceEntry* EntryOf(const win32::Module& module, HRSRC resource) {
    // Only addresses are compared, so an HRSRC that is not the module's is never dereferenced. It
    // also means the resources vector must not reallocate while callers hold HRSRCs, since each
    // one is the address of an element.
    for (const auto& entry : module.resources)
        if (reinterpret_cast<HRSRC>(const_cast<win32::ResourceEntry*>(&entry)) == resource) return &entry;
    return nullptr;
}

}  // namespace

namespace win32 {

std::optional<std::vector<ResourceEntry>> ParseResources(std::span<const std::byte> buffer) {
    std::vector<ResourceEntry> entries;
    size_t offset = 0;
    while (offset < buffer.size()) {
        std::span<const std::byte> rest = buffer.subspan(offset);
        Reader sizes(rest);
        uint32_t dataSize = sizes.Dword();
        uint32_t headerSize = sizes.Dword();
        // The smallest header: two sizes, two ordinals and sixteen bytes of fields.
        if (!sizes.ok() || headerSize < 32 || headerSize > rest.size()) return std::nullopt;

        // Limited to the declared header size, so an unterminated type or name fails instead of
        // running on into the data. The two sizes are read again only to step over them.
        Reader header(rest.first(headerSize));
        header.Dword();
        header.Dword();
        ResourceEntry entry;
        entry.type = ReadId(header);
        entry.name = ReadId(header);
        header.AlignTo4();
        header.Dword();  // data version
        header.Word();   // memory flags
        entry.language = header.Word();
        header.Dword();  // version
        header.Dword();  // characteristics
        if (!header.ok()) return std::nullopt;

        size_t dataStart = offset + headerSize;
        // headerSize was checked against the rest of the buffer, so dataStart lies within it and
        // the subtraction cannot wrap.
        if (dataSize > buffer.size() - dataStart) return std::nullopt;
        entry.data = buffer.subspan(dataStart, dataSize);
        if (!IsOpeningRecord(entry)) entries.push_back(std::move(entry));

        // With offset 32, headerSize 32 and dataSize 5, dataStart is 64 and the next record begins
        // at 64 + 8 = 72. Each pass moves on by at least the 32 header bytes, so the loop ends.
        size_t next = dataStart + ((size_t(dataSize) + 3) & ~size_t(3));
        offset = next < buffer.size() ? next : buffer.size();  // the last record may lack its padding
    }
    return entries;
}

std::optional<ResourceId> ResourceIdFromArgument(LPCSTR argument) {
    ResourceId id;
    // Null has to be refused before IS_INTRESOURCE, which would accept it as ordinal 0. That test
    // in turn comes before any dereference, because an ordinal is not a readable address.
    if (!argument) return std::nullopt;
    if (IS_INTRESOURCE(argument)) {
        id.ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(argument));
        return id;
    }
    if (argument[0] == '#') {
        unsigned long value = 0;
        const char* digit = argument + 1;
        if (!*digit) return std::nullopt;
        for (; *digit; ++digit) {
            if (*digit < '0' || *digit > '9') return std::nullopt;
            value = value * 10 + unsigned(*digit - '0');
            // Checked after each digit, so value cannot overflow however long the text is. "#123"
            // goes through 1, 12 and 123; "#65536" is refused at its last digit.
            if (value > 0xFFFF) return std::nullopt;
        }
        id.ordinal = static_cast<uint16_t>(value);
        return id;
    }
    if (!*argument) return std::nullopt;
    // A length of -1 makes the conversion include the terminator, so the count is at least 1 on
    // success and the last character must be removed before names are compared.
    int length = MultiByteToWideChar(CP_ACP, 0, argument, -1, nullptr, 0);
    if (length <= 0) return std::nullopt;
    id.isOrdinal = false;
    id.text.resize(size_t(length));
    MultiByteToWideChar(CP_ACP, 0, argument, -1, reinterpret_cast<LPWSTR>(id.text.data()), length);
    id.text.pop_back();  // the terminator
    for (auto& c : id.text) c = UpperAscii(c);
    return id;
}

// Unlike FindResourceA, this sets no last error, and an empty span may also mean a resource
// without data. The lock ends on return, so the caller must keep the module loaded while it uses
// the bytes.
std::span<const std::byte> FindModuleResource(HINSTANCE instance, LPCSTR type, LPCSTR name) {
    auto typeId = ResourceIdFromArgument(type);
    auto nameId = ResourceIdFromArgument(name);
    if (!typeId || !nameId) return {};
    std::lock_guard<std::recursive_mutex> lock(ModulesMutex());
    const Module* module = LockedFindModule(instance);
    DWORD error = 0;
    const ResourceEntry* entry = module ? FindEntry(*module, *typeId, *nameId, &error) : nullptr;
    return entry ? entry->data : std::span<const std::byte>();
}

}  // namespace win32

// The handle returned is the address of the entry inside the module's record. LoadResource and
// SizeofResource recognise it through EntryOf, and only together with the same module.
HRSRC FindResourceA(HMODULE instance, LPCSTR name, LPCSTR type) {
    auto typeId = win32::ResourceIdFromArgument(type);
    auto nameId = win32::ResourceIdFromArgument(name);
    if (!typeId || !nameId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(win32::ModulesMutex());
    const win32::Module* module = win32::LockedFindModule(instance);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DWORD error = 0;
    const win32::ResourceEntry* entry = FindEntry(*module, *typeId, *nameId, &error);
    if (!entry) {
        SetLastError(error);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<win32::ResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE instance, HRSRC resource) {
    std::lock_guard<std::recursive_mutex> lock(win32::ModulesMutex());
    const win32::Module* module = win32::LockedFindModule(instance);
    const win32::ResourceEntry* entry = module && resource ? EntryOf(*module, resource) : nullptr;
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The bytes are handed out in place, without a copy, so LockResource has only to return the
    // same pointer.
    return const_cast<std::byte*>(entry->data.data());
}

LPVOID LockResource(HGLOBAL resource) { return resource; }

// A resource without data also gives 0; only a failed lookup sets the last error.
DWORD SizeofResource(HMODULE instance, HRSRC resource) {
    std::lock_guard<std::recursive_mutex> lock(win32::ModulesMutex());
    const win32::Module* module = win32::LockedFindModule(instance);
    const win32::ResourceEntry* entry = module && resource ? EntryOf(*module, resource) : nullptr;
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied before the lookup, so each failure below leaves the caller a terminated empty
    // string.
    buffer[0] = '\0';
    // Strings live in blocks of sixteen: block id / 16 + 1, each string a
    // 16-bit count followed by that many UTF-16 characters.
    auto block = win32::FindModuleResource(instance, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1));
    if (block.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    Reader reader(block);
    // Strings have no index, so the earlier ones are read through. Id 37 lies in block 37 / 16 + 1
    // = 3, after 37 % 16 = 5 strings to skip.
    for (UINT skip = id % 16; skip > 0 && reader.ok(); --skip) {
        uint16_t length = reader.Word();
        for (uint16_t i = 0; i < length && reader.ok(); ++i) reader.Word();
    }
    uint16_t length = reader.Word();
    std::u16string text;
    for (uint16_t i = 0; i < length && reader.ok(); ++i) text.push_back(static_cast<char16_t>(reader.Word()));
    if (!reader.ok()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // A count of 0 marks an unused slot in the block, so it is reported as a missing string.
    if (text.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }

    const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text.data());
    int needed = WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string converted(size_t(needed > 0 ? needed : 0), '\0');
    if (needed > 0) WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), converted.data(), needed, nullptr, nullptr);

    // Cut to size - 1 bytes, never between the two bytes of one character.
    size_t keep = 0;
    // With size 4 and a one-byte character followed by two two-byte ones, keep goes 1, then 3; the
    // next step would reach 5, over the limit of 3, so 3 bytes are copied.
    while (keep < converted.size()) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(converted[keep])) && keep + 1 < converted.size() ? 2 : 1;
        if (keep + step > size_t(size - 1)) break;
        keep += step;
    }
    std::memcpy(buffer, converted.data(), keep);
    buffer[keep] = '\0';
    return int(keep);
}
