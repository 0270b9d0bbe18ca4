// The layer's reader of compiled resources (.res data): any bytes either
// parse into records whose data lies inside the buffer, or are refused
// whole. What parses is then read as a module reads its resources: string
// tables through LoadStringA, every record through FindResourceA,
// LoadResource and SizeofResource, dialogs through the template reader.
//
// Input: the .res bytes. The layer is linked statically, so that one module
// record can take each input's resources in turn.
#include <windows.h>

#include <cctype>
#include <mutex>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/win32/user/dialog_template.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/kernel/resources.h"

namespace {

// Reads every byte of a span, so that a span reaching outside is caught.
unsigned Touch(std::span<const std::byte> bytes) {
    unsigned sum = 0;
    for (std::byte b : bytes) sum += static_cast<unsigned>(b);
    return sum;
}

LPCSTR AsArgument(const win32::ResourceId& id, std::string* text) {
    if (id.isOrdinal) return MAKEINTRESOURCEA(id.ordinal);
    text->clear();
    for (char16_t c : id.text) text->push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return text->c_str();
}

// An ordinal as "#n", a name in lower case. Ordinal 0 has no other
// spelling: MAKEINTRESOURCE(0) is a null argument.
LPCSTR OtherSpelling(const win32::ResourceId& id, LPCSTR argument, std::string* text) {
    if (id.isOrdinal && id.ordinal == 0) return argument;
    if (id.isOrdinal) {
        *text = "#" + std::to_string(id.ordinal);
    } else {
        *text = argument;
        for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text->c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HINSTANCE module = win32::RegisterModule("fuzzed.res", nullptr, 0);
    std::vector<std::byte> buffer(reinterpret_cast<const std::byte*>(data),
                                  reinterpret_cast<const std::byte*>(data) + size);
    buffer.shrink_to_fit();
    auto parsed = win32::ParseResources(buffer);
    if (!parsed) return 0;

    const std::byte* begin = buffer.data();
    const std::byte* end = begin + buffer.size();
    for (const win32::ResourceEntry& entry : *parsed) {
        FUZZ_CHECK(entry.data.empty() || (entry.data.data() >= begin && entry.data.data() + entry.data.size() <= end));
        (void)Touch(entry.data);
    }

    {
        std::lock_guard<std::recursive_mutex> lock(win32::ModulesMutex());
        auto* record = const_cast<win32::Module*>(win32::LockedFindModule(module));
        FUZZ_CHECK(record != nullptr);
        record->resources = *parsed;
    }

    std::string typeText, nameText;
    for (const win32::ResourceEntry& entry : *parsed) {
        LPCSTR type = AsArgument(entry.type, &typeText);
        LPCSTR name = AsArgument(entry.name, &nameText);
        HRSRC found = FindResourceA(module, name, type);
        // The same resource by the other spellings of its ids: an ordinal as
        // "#n", a name in lower case (names are found in any case).
        std::string typeSpelled, nameSpelled;
        HRSRC again = FindResourceA(module, OtherSpelling(entry.name, name, &nameSpelled),
                                    OtherSpelling(entry.type, type, &typeSpelled));
        FUZZ_CHECK(again == found);
        if (found) {
            DWORD bytes = SizeofResource(module, found);
            const BYTE* loaded = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
            FUZZ_CHECK(bytes == 0 || (loaded != nullptr && reinterpret_cast<const std::byte*>(loaded) >= begin &&
                                      reinterpret_cast<const std::byte*>(loaded) + bytes <= end));
        }
        if (entry.type.isOrdinal && entry.type.ordinal == 6 && entry.name.isOrdinal && entry.name.ordinal > 0) {
            // All sixteen strings of the block, into a buffer with a guard after it.
            for (UINT i = 0; i < 16; ++i) {
                char text[40];
                std::memset(text, 0x5A, sizeof text);
                const int limit = 32;
                int length = LoadStringA(module, (entry.name.ordinal - 1u) * 16u + i, text, limit);
                FUZZ_CHECK(length >= 0 && length < limit);
                FUZZ_CHECK(text[length] == '\0');
                for (int g = limit; g < static_cast<int>(sizeof text); ++g) FUZZ_CHECK(text[g] == 0x5A);
            }
        }
        if (entry.type.isOrdinal && entry.type.ordinal == 5) {
            win32::DialogTemplate dialog;
            if (win32::ReadDialogTemplate(reinterpret_cast<const BYTE*>(entry.data.data()), entry.data.size(), &dialog))
                for (const win32::DialogItem& item : dialog.items)
                    FUZZ_CHECK(!item.creationData || (reinterpret_cast<const std::byte*>(item.creationData) >= begin &&
                                                      reinterpret_cast<const std::byte*>(item.creationData) < end));
        }
    }

    std::lock_guard<std::recursive_mutex> lock(win32::ModulesMutex());
    const_cast<win32::Module*>(win32::LockedFindModule(module))->resources.clear();
    return 0;
}
