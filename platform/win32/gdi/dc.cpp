// Device contexts: on a window's surface or on a memory bitmap, with their
// selected objects, colours and current position.
#include <windows.h>

#include <new>

#include "platform/win32/gdi/gdi_objects.h"
#include "platform/win32/gdi/surface.h"

namespace win32::gdi {

// Each selection raises the object's count, which SelectObject reads to refuse a bitmap already in
// use, so every slot filled here has to be given back through ReleaseSelections or Swap.
void SelectDefaults(DeviceContext& dc) {
    dc.brush = StockObject(WHITE_BRUSH);
    dc.pen = StockObject(BLACK_PEN);
    dc.font = StockObject(SYSTEM_FONT);
    for (HGDIOBJ handle : {dc.brush, dc.pen, dc.font}) FindObject(handle)->selections++;
}

// The lookup is checked because a slot may hold no live object: NewDC gives a window DC no bitmap.
void ReleaseSelections(DeviceContext& dc) {
    for (HGDIOBJ handle : {dc.brush, dc.pen, dc.font, dc.bitmap}) {
        if (Object* object = FindObject(handle)) object->selections--;
    }
    // Clearing the slots keeps a second call from lowering the same counts again.
    dc.brush = dc.pen = dc.font = dc.bitmap = nullptr;
}

}  // namespace win32::gdi

using namespace win32::gdi;

namespace {

// Both callers hold GdiMutex. A memory DC ignores 'surface' and starts on the default bitmap,
// monochrome until SelectObject puts another bitmap in; a window DC keeps the caller's pointer
// without owning it.
HDC NewDC(win32::Surface* surface, bool memory) {
    std::unique_ptr<Object> object(new (std::nothrow) Object);
    if (!object) return nullptr;
    object->kind = Kind::DC;
    DeviceContext& dc = object->dc;
    dc.memory = memory;
    SelectDefaults(dc);
    if (memory) {
        dc.bitmap = DefaultBitmap();
        Object* bitmap = FindObject(dc.bitmap);
        bitmap->selections++;
        dc.surface = &bitmap->bitmap.surface;
        dc.monochrome = true;
    } else {
        dc.surface = surface;
    }
    return static_cast<HDC>(AddObject(std::move(object)));
}

// The selections go back while the record still exists, since RemoveObject takes the handle out of
// the table. Callers hold GdiMutex.
void DestroyDC(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    if (!dc) return;
    ReleaseSelections(*dc);
    RemoveObject(handle);
}

// Swaps 'slot' to 'object' and returns what it held.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ handle, Object& object) {
    // The old count drops before the new one rises, so selecting the object already in the slot
    // leaves its count unchanged: 1, then 0, then 1.
    HGDIOBJ previous = slot;
    if (Object* old = FindObject(previous)) old->selections--;
    slot = handle;
    object.selections++;
    return previous;
}

}  // namespace

namespace win32 {

HDC CreateSurfaceDC(Surface* surface) {
    if (!surface) return nullptr;
    std::lock_guard lock(GdiMutex());
    return NewDC(surface, false);
}

// Only window DCs end here; a memory DC is silently left alone, as DeleteDC is the way to destroy
// it.
void DeleteSurfaceDC(HDC dc) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (record && !record->memory) DestroyDC(dc);
}

}  // namespace win32

// The reference DC is not consulted, so even an invalid one yields a memory DC.
HDC CreateCompatibleDC(HDC) {
    std::lock_guard lock(GdiMutex());
    return NewDC(nullptr, true);
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record || !record->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DestroyDC(dc);
    return TRUE;
}

// Returns the handle previously in the slot for the object's kind, which callers select back when
// done. Unknown handles and DCs set ERROR_INVALID_HANDLE, but a refused bitmap returns null
// without touching the last error.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    Object* object = FindObject(handle);
    if (!record || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A system colour value is a brush for FillRect only; selecting it takes
    // the real brush behind it.
    if (reinterpret_cast<uintptr_t>(handle) <= 31)
        handle = SystemColourBrush(static_cast<int>(reinterpret_cast<uintptr_t>(handle) - 1));
    switch (object->kind) {
    case Kind::Brush: return Swap(record->brush, handle, *object);
    case Kind::Pen: return Swap(record->pen, handle, *object);
    case Kind::Font: return Swap(record->font, handle, *object);
    case Kind::Bitmap:
        if (!record->memory) return nullptr;
        // Must come before the next test, which would refuse this bitmap because its own selection
        // here already counts. Stock bitmaps pass that test, so several DCs can hold one together.
        if (handle == record->bitmap) return handle;
        if (object->selections > 0 && !object->stock) return nullptr;  // a bitmap lives in one DC at a time
        // Drawing target and colour depth follow the bitmap, so these two fields must change
        // together with the slot.
        record->surface = &object->bitmap.surface;
        record->monochrome = object->bitmap.monochrome;
        return Swap(record->bitmap, handle, *object);
    case Kind::DC: break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Reports the handle without changing its selection count; a kind not listed gives null.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return nullptr;
    switch (kind) {
    case OBJ_BRUSH: return record->brush;
    case OBJ_PEN: return record->pen;
    case OBJ_FONT: return record->font;
    case OBJ_BITMAP: return record->bitmap;
    }
    return nullptr;
}

namespace {

// Reading and writing under one lock makes the returned value exactly the one replaced. Callers
// name T, so the value and 'failure' convert to it while the member pointer's type is deduced.
template <typename T, typename Field>
T Exchange(HDC dc, Field field, T value, T failure) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return failure;
    T previous = record->*field;
    record->*field = value;
    return previous;
}

template <typename T, typename Field>
T Read(HDC dc, Field field, T failure) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    return record ? record->*field : failure;
}

}  // namespace

// The mask drops the top byte, so 0x02123456 is stored as 0x00123456 and a colour set here can't
// be mistaken for CLR_INVALID when returned later.
COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return Exchange<COLORREF>(dc, &DeviceContext::bkColour, colour & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return Read<COLORREF>(dc, &DeviceContext::bkColour, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return Exchange<COLORREF>(dc, &DeviceContext::textColour, colour & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return Read<COLORREF>(dc, &DeviceContext::textColour, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
    // Neither accepted mode is 0, which leaves 0 free to mean failure.
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Exchange<int>(dc, &DeviceContext::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read<int>(dc, &DeviceContext::bkMode, 0); }

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record) return FALSE;
    // The old position is optional here, whereas GetCurrentPositionEx fails on a null pointer.
    if (previous) *previous = record->position;
    record->position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    std::lock_guard lock(GdiMutex());
    DeviceContext* record = FindDC(dc);
    if (!record || !position) return FALSE;
    *position = record->position;
    return TRUE;
}
