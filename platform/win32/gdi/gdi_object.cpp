// GDI objects: the handle table, stock objects, brushes, pens, bitmaps and
// their deletion.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/win32/gdi/gdi_objects.h"
#include "platform/win32/gdi/logical_dpi.h"

namespace win32::gdi {
namespace {

// Handles start well above the system colour brush values (1 to 31) and
// count up by four, so that they look like aligned pointers and are never
// handed out twice.
constexpr uintptr_t kFirstHandle = 0x10000;
// Handle values from 1 up to this number mean a system colour index plus one. It is also the size
// of the cache in SystemColourBrush.
constexpr uintptr_t kSysColourBrushes = 31;

// Owns every object. Each one is allocated separately, so a pointer from FindObject stays good
// while other objects are added, until that object itself is removed.
struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    uintptr_t next = kFirstHandle;
    size_t live = 0;  // non-stock brushes, pens, bitmaps and fonts
    size_t dcs = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // outlives every static destructor that may still draw
    return *table;
}

// AddObject and RemoveObject both ask this, so 'kind' and 'stock' must be set before an object is
// added and left alone afterwards, or the live count drifts.
bool Counted(const Object& object) { return !object.stock && object.kind != Kind::DC; }

std::unique_ptr<Object> NewStock(Kind kind) {
    auto object = std::make_unique<Object>();
    object->kind = kind;
    // Set before the object reaches AddObject, which keeps it out of the live count; RemoveObject
    // later skips it because of the same flag.
    object->stock = true;
    return object;
}

HGDIOBJ MakeStockBrush(BrushStyle style, COLORREF colour) {
    auto object = NewStock(Kind::Brush);
    object->brush.style = style;
    object->brush.colour = colour;
    return AddObject(std::move(object));
}

HGDIOBJ MakeStockPen(int style, COLORREF colour) {
    auto object = NewStock(Kind::Pen);
    object->pen.style = style;
    object->pen.colour = colour;
    return AddObject(std::move(object));
}

// Heights are given for 96 dpi and follow the display's setting.
HGDIOBJ MakeStockFont(const char* face, int height, int weight) {
    auto object = NewStock(Kind::Font);
    LOGFONTA& font = object->font.description;
    // In a LOGFONT a negative height asks for a character height and a positive one for a cell
    // height, so the -11 and 16 used by StockObject are different measures.
    font.lfHeight = win32::ScaleToDpi(height);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face);
    return AddObject(std::move(object));
}

}  // namespace

// The mutex is never destroyed, so code that runs during exit can still lock it. It is not
// recursive: a function holding it may call the internal helpers but not another API function that
// locks.
std::mutex& GdiMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

HGDIOBJ AddObject(std::unique_ptr<Object> object) {
    // Passing null through lets a caller hand over the result of a failed allocation directly, as
    // CreatePatternBrush does.
    if (!object) return nullptr;
    Table& table = TheTable();
    uintptr_t handle = table.next;
    table.next += 4;
    // The counters are updated while 'object' still owns the record; after the move into the map
    // it is null.
    if (Counted(*object)) ++table.live;
    if (object->kind == Kind::DC) ++table.dcs;
    table.objects.emplace(handle, std::move(object));
    return reinterpret_cast<HGDIOBJ>(handle);
}

Object* FindObject(HGDIOBJ handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Value 1 stands for colour index 0 and 31 for index 30. The brush found has a real handle of
    // at least kFirstHandle, so the recursion goes one level deep.
    if (value >= 1 && value <= kSysColourBrushes) {
        return FindObject(SystemColourBrush(static_cast<int>(value - 1)));
    }
    auto& objects = TheTable().objects;
    auto found = objects.find(value);
    // A null handle also ends here as not found, because no entry has a key below kFirstHandle.
    // The last error is left alone; FindKind sets it.
    return found == objects.end() ? nullptr : found->second.get();
}

Object* FindKind(HGDIOBJ handle, Kind kind) {
    Object* object = FindObject(handle);
    // A live handle of the wrong kind fails just like an unknown one, so callers may use the
    // matching member of the result without checking further.
    if (!object || object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

DeviceContext* FindDC(HDC dc) {
    Object* object = FindKind(dc, Kind::DC);
    // The pointer leads into the table's own record, so it must not be used after the DC is
    // removed or the lock released.
    return object ? &object->dc : nullptr;
}

void RemoveObject(HGDIOBJ handle) {
    Table& table = TheTable();
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // The lookup is by raw value, so system colour values from 1 to 31 are not found and are
    // ignored. The selection count is not examined here; DeleteObject does that before calling.
    if (found == table.objects.end() || found->second->stock) return;
    // Both counters need the object's kind, so they are adjusted before erase frees it.
    if (Counted(*found->second)) --table.live;
    if (found->second->kind == Kind::DC) --table.dcs;
    table.objects.erase(found);
}

HGDIOBJ StockObject(int number) {
    // Plain statics without a lock of their own: the caller must hold GdiMutex(), or two threads
    // could both build the set. Slots not filled below stay null, which is the answer for a number
    // with no object.
    static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    static bool made = false;
    if (!made) {
        made = true;
        stock[WHITE_BRUSH] = MakeStockBrush(BrushStyle::Solid, RGB(255, 255, 255));
        stock[LTGRAY_BRUSH] = MakeStockBrush(BrushStyle::Solid, RGB(192, 192, 192));
        stock[GRAY_BRUSH] = MakeStockBrush(BrushStyle::Solid, RGB(128, 128, 128));
        stock[DKGRAY_BRUSH] = MakeStockBrush(BrushStyle::Solid, RGB(64, 64, 64));
        stock[BLACK_BRUSH] = MakeStockBrush(BrushStyle::Solid, RGB(0, 0, 0));
        stock[NULL_BRUSH] = MakeStockBrush(BrushStyle::Null, 0);
        stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        stock[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL);
        stock[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD);
        stock[DEFAULT_GUI_FONT] = MakeStockFont("MS Shell Dlg", -11, FW_NORMAL);
    }
    if (number < 0 || number > DEFAULT_GUI_FONT) return nullptr;
    return stock[number];
}

HGDIOBJ DefaultBitmap() {
    static HGDIOBJ bitmap = nullptr;
    if (!bitmap) {
        // Being stock, this one bitmap can be shared by many memory DCs; it is not counted as live
        // and DeleteObject leaves it in place.
        auto object = NewStock(Kind::Bitmap);
        object->bitmap.monochrome = true;
        object->bitmap.surface.Resize(1, 1);
        bitmap = AddObject(std::move(object));
    }
    return bitmap;
}

HBRUSH SystemColourBrush(int index) {
    static HGDIOBJ brushes[kSysColourBrushes] = {};
    // Takes the colour index itself, not the brush value; FindObject subtracts the one first.
    if (index < 0 || index >= static_cast<int>(kSysColourBrushes)) return nullptr;
    // A system brush takes the colour the system has when it is first asked for.
    if (!brushes[index]) brushes[index] = MakeStockBrush(BrushStyle::Solid, GetSysColor(index));
    return static_cast<HBRUSH>(brushes[index]);
}

size_t LiveObjects() { return TheTable().live; }
size_t LiveDeviceContexts() { return TheTable().dcs; }

}  // namespace win32::gdi

using namespace win32::gdi;

namespace {

// A new, counted object of that kind; null when out of memory.
std::unique_ptr<Object> Fresh(Kind kind) {
    // The nothrow form makes a failed allocation of the record come back as null, which the
    // callers turn into a null handle.
    std::unique_ptr<Object> object(new (std::nothrow) Object);
    if (object) object->kind = kind;
    return object;
}

// Copies a bitmap into a new pattern brush.
std::unique_ptr<Object> PatternFrom(const Bitmap& bitmap) {
    auto object = Fresh(Kind::Brush);
    if (!object) return nullptr;
    Brush& brush = object->brush;
    brush.style = BrushStyle::Pattern;
    brush.monochrome = bitmap.monochrome;
    brush.width = bitmap.surface.width;
    brush.height = bitmap.surface.height;
    // The pixels are copied, so the bitmap can be redrawn or deleted afterwards without changing
    // the brush.
    brush.pattern = bitmap.surface.pixels;
    if (brush.monochrome) {
        // White, 0xFFFFFF, becomes 1 and black stays 0. BrushColour then reads 1 as the background
        // colour and 0 as the text colour.
        for (COLORREF& pixel : brush.pattern) pixel = pixel ? 1 : 0;
    }
    return object;
}

}  // namespace

HGDIOBJ GetStockObject(int object) {
    std::lock_guard lock(GdiMutex());
    return StockObject(object);
}

DWORD GetObjectType(HGDIOBJ handle) {
    std::lock_guard lock(GdiMutex());
    // Uses FindObject rather than FindKind because any kind is acceptable. An unknown handle gives
    // 0 without touching the last error, and a system colour value is reported as a brush.
    Object* object = FindObject(handle);
    if (!object) return 0;
    switch (object->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::DC: return object->dc.memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    std::lock_guard lock(GdiMutex());
    auto object = Fresh(Kind::Brush);
    if (!object) return nullptr;
    // Keeps just the red, green and blue bytes: 0x02FF0000 is stored as 0x00FF0000.
    object->brush.colour = colour & 0x00FFFFFF;
    return static_cast<HBRUSH>(AddObject(std::move(object)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    std::lock_guard lock(GdiMutex());
    Object* source = FindKind(bitmap, Kind::Bitmap);
    if (!source) return nullptr;
    // The lock is held from the lookup to the end of the copy, so the source bitmap cannot be
    // deleted in between. If PatternFrom returns null, AddObject passes it on.
    return static_cast<HBRUSH>(AddObject(PatternFrom(source->bitmap)));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    // The style is checked before the lock and before any allocation, so a refused pen leaves the
    // table unchanged.
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiMutex());
    auto object = Fresh(Kind::Pen);
    if (!object) return nullptr;
    object->pen.style = style;
    object->pen.width = width;
    object->pen.colour = colour & 0x00FFFFFF;
    return static_cast<HPEN>(AddObject(std::move(object)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Each side must be from 1 to 32768, in a single plane of 1 or 32 bits per pixel; everything
    // after this relies on it.
    if (width < 1 || height < 1 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) || width > 0x8000 ||
        height > 0x8000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiMutex());
    auto object = Fresh(Kind::Bitmap);
    if (!object) return nullptr;
    Bitmap& bitmap = object->bitmap;
    bitmap.monochrome = bitsPerPixel == 1;
    bitmap.surface.Resize(width, height);
    if (bits) {
        const BYTE* row = static_cast<const BYTE*>(bits);
        // Monochrome rows are padded to whole 16-bit words: a width of 10 takes 2 bytes and 17
        // takes 4. Rows of 32-bit pixels need no padding.
        size_t stride = bitmap.monochrome ? ((width + 15) / 16) * 2 : static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y, row += stride) {
            COLORREF* out = bitmap.surface.Row(y);
            for (int x = 0; x < width; ++x) {
                if (bitmap.monochrome) {
                    // The highest bit of each byte is the leftmost pixel: x = 10 is read from byte
                    // 1, shifted right by 5. A set bit is white.
                    out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
                } else {
                    const BYTE* p = row + x * 4;  // blue, green, red, unused
                    // The source bytes run blue first while a COLORREF has red in its lowest byte,
                    // so the order is turned round: bytes 10, 20, 30 become RGB(30, 20, 10).
                    out[x] = RGB(p[2], p[1], p[0]);
                }
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(std::move(object)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    {
        // The lock lives only in this inner block, because CreateBitmap takes the same mutex and
        // would otherwise deadlock.
        std::lock_guard lock(GdiMutex());
        if (!FindDC(dc)) return nullptr;
    }
    return CreateBitmap(width, height, 1, 32, nullptr);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiMutex());
    auto object = Fresh(Kind::Font);
    if (!object) return nullptr;
    LOGFONTA& description = object->font.description;
    description = *font;
    // The caller may have filled the whole array without a terminator; this makes the stored name
    // a proper string, cutting it to 31 characters if need be.
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(AddObject(std::move(object)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
    // Zeroing matters for the name: at most LF_FACESIZE - 1 characters are copied below, so the
    // last byte stays zero as the terminator. A null face leaves the name empty.
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Compared with zero before narrowing, since a plain cast to BYTE would turn a true value such
    // as 0x100 into 0.
    font.lfItalic = static_cast<BYTE>(italic != 0);
    font.lfUnderline = static_cast<BYTE>(underline != 0);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&font);
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
    std::lock_guard lock(GdiMutex());
    Object* object = FindKind(handle, Kind::Font);
    if (!object) return 0;
    // A null buffer asks for the size needed, whatever 'size' says.
    if (!buffer) return sizeof(LOGFONTA);
    if (size <= 0) return 0;
    // A short buffer gets the leading part of the description, and a larger one is filled only up
    // to the structure's size; the return value is the number of bytes written.
    int copied = std::min<int>(size, sizeof(LOGFONTA));
    std::memcpy(buffer, &object->font.description, static_cast<size_t>(copied));
    return copied;
}

BOOL DeleteObject(HGDIOBJ handle) {
    std::lock_guard lock(GdiMutex());
    Object* object = FindObject(handle);
    if (!object || object->kind == Kind::DC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object, a system colour brush included, reports success but does nothing.
    // This comes before the selection test, so it holds even while the object is selected.
    if (object->stock) return TRUE;
    // An object still selected into a DC stays alive, because drawing calls look it up through the
    // DC's handle without a null check.
    if (object->selections > 0) return FALSE;
    RemoveObject(handle);
    return TRUE;
}
