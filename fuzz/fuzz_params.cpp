// The parameter string: any text parses into a record, the record formats
// into at most 127 characters, and that string parses back into the same
// record, in code page 1252 and 932 alike. Nothing is allocated for good.
//
// Input: one byte choosing the code page (odd: 932), then the text.
#include <windows.h>

#include "fuzz/fuzz_check.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "support/module_instance.h"
#include "plugin/threshold_params.h"
#include "support/code_page.h"
#include "support/memory_block.h"

namespace {

bool SameRecord(const ThresholdParams& a, const ThresholdParams& b) {
    return a.locked == b.locked && a.level1 == b.level1 && a.level2 == b.level2 && a.level3 == b.level3 &&
           a.level4 == b.level4;
}

// Five decimal integers separated by single blanks.
bool IsFiveNumbers(const char* text) {
    int numbers = 0;
    const char* p = text;
    while (*p) {
        if (*p == '-') ++p;
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') ++p;
        ++numbers;
        if (*p == ' ')
            ++p;
        else if (*p)
            return false;
    }
    return numbers == 5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetModuleInstance(StaticModuleInstance());
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    win32::testkit::SetAnsiCodePage(data[0] & 1 ? 932 : 1252);
    CaptureCodePage();
    const size_t blocks = win32::testkit::LiveGlobalBlocks();
    std::vector<char> text = fuzz::Text(data + 1, size - 1);

    ThresholdParams* record = ParseThresholdParams(text.data(), nullptr);
    FUZZ_CHECK(record != nullptr);

    // Parsing into a given record writes its five fields and nothing beside them.
    struct {
        unsigned char before[8];
        ThresholdParams params;
        unsigned char after[8];
    } guarded;
    std::memset(&guarded, 0xA5, sizeof guarded);
    FUZZ_CHECK(ParseThresholdParams(text.data(), &guarded.params) == &guarded.params);
    FUZZ_CHECK(SameRecord(guarded.params, *record));
    for (unsigned char b : guarded.before) FUZZ_CHECK(b == 0xA5);
    for (unsigned char b : guarded.after) FUZZ_CHECK(b == 0xA5);

    char* formatted = FormatThresholdParams(record);
    FUZZ_CHECK(formatted != nullptr);
    FUZZ_CHECK(std::strlen(formatted) <= 127);
    FUZZ_CHECK(IsFiveNumbers(formatted));

    ThresholdParams back;
    FUZZ_CHECK(ParseThresholdParams(formatted, &back) == &back);
    FUZZ_CHECK(SameRecord(back, *record));

    MemoryBlockFree(formatted);
    MemoryBlockFree(record);
    FUZZ_CHECK(win32::testkit::LiveGlobalBlocks() == blocks);
    return 0;
}
