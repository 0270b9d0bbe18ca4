// Parsing and formatting the parameter string.
#include "plugin/threshold_params.h"

#include <stdarg.h>
#include <windows.h>

#include "support/module_instance.h"
#include "resources/resource_ids.h"
#include "support/memory_block.h"
#include "support/tokens.h"

static const int kFormatBufferSize = 256;
static const int kParamsStringSize = 128;
// wvsprintfA writes at most this many bytes, terminator included.
static const int kFormatterLimit = 1024;

ThresholdParams* ParseThresholdParams(const char* text, ThresholdParams* record) {
    if (!record) record = (ThresholdParams*)MemoryBlockAlloc(sizeof(ThresholdParams));
    if (!record) return 0;
    record->locked = THRESHOLD_DEFAULT_LOCKED;
    record->level1 = THRESHOLD_DEFAULT_LEVEL;
    record->level2 = THRESHOLD_DEFAULT_LEVEL;
    record->level3 = THRESHOLD_DEFAULT_LEVEL;
    record->level4 = THRESHOLD_DEFAULT_LEVEL;
    if (!text) return record;
    record->locked = TokenInt(text, 0, 0);
    record->level1 = TokenInt(text, 1, 0);
    record->level2 = TokenInt(text, 2, 0);
    record->level3 = TokenInt(text, 3, 0);
    record->level4 = TokenInt(text, 4, 0);
    return record;
}

static int FormatInto(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int written = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return written;
}

char* FormatThresholdParams(const ThresholdParams* record) {
    if (!record) return 0;
    char format[kFormatBufferSize];
    if (LoadStringA(ModuleInstance(), IDS_PARAMS_FORMAT, format, kFormatBufferSize) <= 0) return 0;
    char* text = (char*)MemoryBlockAlloc(kParamsStringSize);
    if (!text) return 0;
    // Formatted aside first: the block holds only 127 characters, whatever
    // the format resource says.
    char formatted[kFormatterLimit];
    FormatInto(formatted, format, (int)record->locked, (int)record->level1, (int)record->level2, (int)record->level3,
               (int)record->level4);
    lstrcpynA(text, formatted, kParamsStringSize);
    return text;
}
