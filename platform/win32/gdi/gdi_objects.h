// GDI's records: objects, device contexts and the handle table that owns them.
//
// A handle is a number handed out once and never reused, looked up in the
// table under GdiMutex(), so a stale or made-up handle is refused rather than
// followed. Every API function takes the lock once at its entry; the helpers
// here expect it to be held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/gdi/surface.h"

namespace win32::gdi {

enum class Kind { Brush, Pen, Bitmap, Font, DC };

enum class BrushStyle { Solid, Null, Pattern };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    COLORREF colour = 0;
    // Pattern brushes: a copy of the bitmap. For a monochrome pattern the
    // pixels hold 0 or 1 (text or background colour of the DC at drawing time).
    bool monochrome = false;
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pattern;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// A bitmap keeps its pixels as a surface; a monochrome one holds only black
// and white (0x000000 and 0xFFFFFF), to which drawing on it is reduced.
struct Bitmap {
    bool monochrome = false;
    Surface surface;
};

// A font is its description; the face it is drawn with is found at the
// first text call (font_raster.h).
struct Font {
    LOGFONTA description{};
};

struct DeviceContext {
    Surface* surface = nullptr;  // what drawing lands on
    bool memory = false;         // a memory DC, drawing on its selected bitmap
    bool monochrome = false;     // the selected bitmap is monochrome
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory DCs only
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position{0, 0};
};

struct Object {
    Kind kind = Kind::Brush;
    bool stock = false;
    int selections = 0;  // DCs that have it selected
    Brush brush;
    Pen pen;
    Bitmap bitmap;
    Font font;
    DeviceContext dc;
};

std::mutex& GdiMutex();

// Adds an object to the table and returns its handle; null when out of memory.
HGDIOBJ AddObject(std::unique_ptr<Object> object);
// The live object of that handle, or null. System colour brushes ((HBRUSH)
// (COLOR_x + 1)) are found too, as stock brushes.
Object* FindObject(HGDIOBJ handle);
// The live object of that handle and kind, or null with ERROR_INVALID_HANDLE.
Object* FindKind(HGDIOBJ handle, Kind kind);
DeviceContext* FindDC(HDC dc);
// Removes and frees a non-stock object.
void RemoveObject(HGDIOBJ handle);

// Stock objects by number, made on first use; null for a number with none.
HGDIOBJ StockObject(int number);
// The brush of system colour 'index' (stock, made on first use); null out of range.
HBRUSH SystemColourBrush(int index);
// The 1x1 monochrome bitmap that a new memory DC starts with.
HGDIOBJ DefaultBitmap();
// Selects the DC's defaults (white brush, black pen, system font).
void SelectDefaults(DeviceContext& dc);
// Undoes the DC's selections before it goes away.
void ReleaseSelections(DeviceContext& dc);

// Brushes, pens, fonts and bitmaps alive now, stock objects left out.
size_t LiveObjects();
// Device contexts alive now.
size_t LiveDeviceContexts();

}  // namespace win32::gdi
