// Compiled resources (.res data) as the layer reads them in place.
//
// A .res file is a sequence of records, each a header (data size, header
// size, type, name, version, flags, language, characteristics) followed by
// its data, both padded to 4 bytes. ParseResources checks every count
// against the end of the buffer and refuses the whole buffer on the first
// record that does not fit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win32 {

// A resource type or name: an ordinal, or a text (stored upper-cased, as
// resource compilers store names).
struct ResourceId {
    bool isOrdinal = true;
    uint16_t ordinal = 0;
    std::u16string text;

    bool operator==(const ResourceId&) const = default;
};

// One resource of a module; 'data' points into the module's buffer.
struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    std::span<const std::byte> data;
};

// Every resource in 'buffer', in file order, leaving out the empty record that
// opens a .res file. Nullopt when any record is cut short or malformed.
std::optional<std::vector<ResourceEntry>> ParseResources(std::span<const std::byte> buffer);

// Turns an argument of FindResourceA (an ordinal, "#123" or a name) into an
// id. Nullopt for a null pointer, an empty text or a bad "#" number.
std::optional<ResourceId> ResourceIdFromArgument(LPCSTR argument);

// The data of the first resource of 'module' with that type and name, or an
// empty span when the module or the resource does not exist.
std::span<const std::byte> FindModuleResource(HINSTANCE module, LPCSTR type, LPCSTR name);

}  // namespace win32
