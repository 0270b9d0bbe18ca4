// Classic dialog templates, read into plain records before any window is
// made, so a malformed template creates nothing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace win32 {

// A class, menu or title field: a zero-terminated UTF-16 string or 0xFFFF
// followed by an ordinal. Strings are converted to the ANSI code page.
struct TemplateName {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;
};

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    TemplateName className;
    TemplateName title;
    const BYTE* creationData = nullptr;  // starts with its size word; null when none
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName className;  // empty text and no ordinal: the system dialog class
    TemplateName title;
    bool hasFont = false;
    WORD pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

// Longest string a template field may hold, in UTF-16 units; longer ones
// make the template malformed rather than be read without bound.
constexpr size_t kTemplateStringLimit = 4096;

// Reads 'size' bytes at 'data'. Returns false, leaving 'out' unspecified,
// when a field, a string or an item would run past the end.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate* out);

// The class name an item ordinal stands for ("Button" for 0x80 ...), or an
// empty string for an unknown ordinal.
const char* ItemClassForOrdinal(WORD ordinal);

}  // namespace win32
