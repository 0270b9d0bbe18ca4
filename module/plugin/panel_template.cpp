// Copying the panel's dialog template and putting the host's font in it.
//
// A classic template: an 18-byte header (style, extended style, item count,
// x, y, cx, cy), then the menu, class and title fields (each 0xFFFF and an
// ordinal, or a terminated UTF-16 string), then with DS_SETFONT a point size
// and a terminated UTF-16 face, then the items from the next 4-byte boundary.
#include "plugin/panel_template.h"

#include <string.h>

#include "support/module_instance.h"
#include "support/code_page.h"

static const size_t kHeaderSize = 18;
static const size_t kItemCountOffset = 8;
static const WORD kOrdinalMark = 0xFFFF;
static const int kVariableFields = 3;  // menu, class, title
// Room for a longer face than the placeholder.
static const size_t kSpareBytes = 64;
// The face conversion buffer, in characters, terminator included.
static const int kFaceChars = 32;
static const DWORD kAddedStyle = WS_SYSMENU | DS_CONTEXTHELP | DS_SETFONT;

// The fixed face of double-byte systems, in code page 932, and its size.
static const char kDoubleByteFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
static const WORD kDoubleBytePointSize = 9;

static WORD ReadWord(const BYTE* at) {
    WORD value;
    memcpy(&value, at, sizeof value);
    return value;
}

static size_t Align4(size_t offset) { return (offset + 3) & ~(size_t)3; }

// The offset just after the terminated UTF-16 string at 'at'; 0 when the
// string runs past 'size'.
static size_t SkipString(const BYTE* data, size_t size, size_t at) {
    for (size_t p = at; p + 2 <= size; p += 2)
        if (ReadWord(data + p) == 0) return p + 2;
    return 0;
}

// The offset just after the ordinal or string field at 'at'; 0 when it runs
// past 'size'.
static size_t SkipField(const BYTE* data, size_t size, size_t at) {
    if (at + 2 > size) return 0;
    if (ReadWord(data + at) == kOrdinalMark) return at + 4 <= size ? at + 4 : 0;
    return SkipString(data, size, at);
}

// Converts 'face' to UTF-16 into 'wide' (kFaceChars characters). A face too
// long for the buffer is cut to its first kFaceChars - 1 characters; one that
// cannot be converted at all becomes empty. Returns the characters written,
// terminator included.
static int ConvertFace(const char* face, WCHAR* wide) {
    if (!face) face = "";
    int written = MultiByteToWideChar(CP_ACP, 0, face, -1, wide, kFaceChars);
    if (written > 0) return written;
    written = 0;
    const char* cut = CharAdvance(face, kFaceChars - 1);
    if (cut) written = MultiByteToWideChar(CP_ACP, 0, face, (int)(cut - face), wide, kFaceChars - 1);
    if (written < 0) written = 0;
    wide[written] = 0;
    return written + 1;
}

// Where the parts of the template lie, in bytes from its start.
struct TemplateLayout {
    size_t fontOffset;  // the font block, or where it goes
    size_t oldFontEnd;  // the end of the stored font block (fontOffset without one)
    size_t oldItems;    // where the stored items start
    int hasItems;
};

// Walks the stored template; 0 when it is malformed.
static int ReadLayout(const BYTE* data, size_t size, TemplateLayout* layout) {
    if (size < kHeaderSize) return 0;
    DWORD style;
    memcpy(&style, data, sizeof style);
    size_t at = kHeaderSize;
    for (int field = 0; field < kVariableFields; ++field) {
        at = SkipField(data, size, at);
        if (!at) return 0;
    }
    layout->fontOffset = at;
    layout->oldFontEnd = at;
    if (style & DS_SETFONT) {
        if (at + 2 > size) return 0;
        layout->oldFontEnd = SkipString(data, size, at + 2);
        if (!layout->oldFontEnd) return 0;
    }
    layout->hasItems = ReadWord(data + kItemCountOffset) != 0;
    layout->oldItems = Align4(layout->oldFontEnd);
    if (layout->hasItems && layout->oldItems > size) return 0;
    return 1;
}

HGLOBAL LoadPanelTemplate(int resourceId, const char* face, WORD pointSize) {
    HINSTANCE module = ModuleInstance();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), RT_DIALOG);
    if (!resource) return 0;
    size_t size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const BYTE* stored = loaded ? (const BYTE*)LockResource(loaded) : 0;
    if (!stored || size == 0) return 0;
    TemplateLayout layout;
    if (!ReadLayout(stored, size, &layout)) return 0;

    if (GetSystemMetrics(SM_DBCSENABLED)) {
        face = kDoubleByteFace;
        pointSize = kDoubleBytePointSize;
    }
    WCHAR wideFace[kFaceChars];
    size_t faceBytes = (size_t)ConvertFace(face, wideFace) * sizeof(WCHAR);
    size_t newFontEnd = layout.fontOffset + sizeof(WORD) + faceBytes;
    size_t newItems = Align4(newFontEnd);
    size_t itemBytes = layout.hasItems ? size - layout.oldItems : 0;

    // The spare bytes cover any face in a template that has a font already;
    // one that had none may need more.
    size_t needed = layout.hasItems ? newItems + itemBytes : newFontEnd;
    size_t allocation = size + kSpareBytes;
    if (needed > allocation) allocation = needed;
    HGLOBAL copy = GlobalAlloc(GMEM_ZEROINIT, allocation);
    if (!copy) return 0;
    BYTE* data = (BYTE*)GlobalLock(copy);
    if (!data) {
        GlobalFree(copy);
        return 0;
    }
    memcpy(data, stored, size);

    DWORD style;
    memcpy(&style, data, sizeof style);
    style |= kAddedStyle;
    memcpy(data, &style, sizeof style);

    size_t fontAreaEnd;  // everything up to here is rewritten as font block and padding
    if (layout.hasItems) {
        if (newItems != layout.oldItems) {
            memmove(data + newItems, data + layout.oldItems, itemBytes);
            // A shorter font leaves the old last bytes behind the moved items.
            if (newItems < layout.oldItems) memset(data + newItems + itemBytes, 0, layout.oldItems - newItems);
        }
        fontAreaEnd = newItems;
    } else {
        fontAreaEnd = layout.oldFontEnd > newFontEnd ? layout.oldFontEnd : newFontEnd;
    }
    memset(data + layout.fontOffset, 0, fontAreaEnd - layout.fontOffset);
    memcpy(data + layout.fontOffset, &pointSize, sizeof pointSize);
    memcpy(data + layout.fontOffset + sizeof pointSize, wideFace, faceBytes);

    GlobalUnlock(copy);
    return copy;
}
