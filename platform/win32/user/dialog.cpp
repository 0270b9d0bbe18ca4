// Dialogs: the system dialog class, modeless dialogs from classic templates,
// the default dialog procedure and the control helpers.
//
// Dialog units become pixels through the template font's base units, found
// as a classic display finds them: the font is made at the template's point
// size for the display's pixels per inch (height -MulDiv(points, dpi, 72)),
// the horizontal unit is the average width of the 52 letters A-Z a-z,
// rounded, and the vertical unit is the font's cell height. Without
// DS_SETFONT (or with size 0) they are the system font's 8 x 16, scaled to
// the display. x_px = MulDiv(x, baseX, 4), y_px = MulDiv(y, baseY, 8).
//
// A dialog owns the font made from its template and deletes it when it is
// destroyed.
#include "platform/win32/user/dialog_template.h"
#include "platform/win32/gdi/logical_dpi.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/system_classes.h"
#include "platform/win32/user/window_manager.h"

#include <cstring>
#include <mutex>

namespace win32 {

namespace {

constexpr ATOM kDialogAtom = 0x8002;
// Without a size (the template is not a global block) reading stops here.
constexpr size_t kUnknownTemplateLimit = 64 * 1024;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// a * b / c rounded half away from zero, as MulDiv.
int Scale(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

struct BaseUnits {
    int x;
    int y;
};

BaseUnits SystemUnits() { return {ScaleToDpi(8), ScaleToDpi(16)}; }

bool UsesOwnFont(const DialogTemplate& dialog) { return dialog.hasFont && dialog.pointSize != 0; }

// The template's font, or null without one or when out of memory.
HFONT MakeDialogFont(const DialogTemplate& dialog) {
    if (!UsesOwnFont(dialog)) return nullptr;
    int height = -MulDiv(dialog.pointSize, LogicalDpi(), 72);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, dialog.face.c_str());
}

BaseUnits UnitsFor(HFONT font) {
    if (!font) return SystemUnits();
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return SystemUnits();
    HGDIOBJ old = SelectObject(dc, font);
    SIZE letters{};
    TEXTMETRICA metrics{};
    bool measured = GetTextExtentPoint32A(dc, kAlphabet, 52, &letters) && GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (!measured) return SystemUnits();
    return {std::max(1, static_cast<int>((letters.cx / 26 + 1) / 2)), std::max(1, static_cast<int>(metrics.tmHeight))};
}

RECT ToPixels(const BaseUnits& units, short x, short y, short cx, short cy) {
    int left = Scale(x, units.x, 4);
    int top = Scale(y, units.y, 8);
    return RECT{left, top, left + Scale(cx, units.x, 4), top + Scale(cy, units.y, 8)};
}

// How many template bytes may be read: the global block the template sits
// at the start of, the rest of the instance's resource it lies in, or a
// fixed limit for any other memory.
size_t TemplateBound(const void* data, HINSTANCE instance) {
    if (HGLOBAL block = GlobalHandle(data)) {
        SIZE_T size = GlobalSize(block);
        if (size > 0) return size;
    }
    const std::byte* at = static_cast<const std::byte*>(data);
    std::lock_guard<std::recursive_mutex> lock(ModulesMutex());
    if (const Module* module = LockedFindModule(instance)) {
        for (const ResourceEntry& entry : module->resources) {
            const std::byte* begin = entry.data.data();
            if (at >= begin && at < begin + entry.data.size())
                return static_cast<size_t>(begin + entry.data.size() - at);
        }
    }
    return kUnknownTemplateLimit;
}

std::string ClassNameFor(const TemplateName& name) {
    if (name.isOrdinal) return ItemClassForOrdinal(name.ordinal);
    return name.text;
}

DLGPROC StoredDialogProc(HWND dialog) {
    BYTE* bytes = ExtraBytes(dialog, DWLP_DLGPROC, sizeof(DLGPROC));
    if (!bytes) return nullptr;
    DLGPROC proc;
    std::memcpy(&proc, bytes, sizeof proc);
    return proc;
}

// The dialog procedure's own result stands for these messages; for the
// others a TRUE means "handled" and the result is DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case 0x0132:  // WM_CTLCOLORMSGBOX
    case 0x0133:  // WM_CTLCOLOREDIT
    case 0x0134:  // WM_CTLCOLORLISTBOX
    case 0x0137:  // WM_CTLCOLORSCROLLBAR
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
        return true;
    default: return false;
    }
}

// Fills the client area with the brush the dialog answers WM_CTLCOLORDLG
// with (the face colour by default; a class brush when the class has one).
LRESULT EraseDialog(HWND dialog, HDC dc) {
    Window* w = FindWindowRecord(dialog);
    if (!w || !dc) return 0;
    HBRUSH fallback = w->windowClass->background ? w->windowClass->background : GetSysColorBrush(COLOR_BTNFACE);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    w = FindWindowRecord(dialog);
    if (!w) return 0;
    RECT client{0, 0, w->Width(), w->Height()};
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = fallback;
    FillRect(dc, &client, brush);
    return 1;
}

LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(dialog);
    switch (message) {
    case WM_ERASEBKGND: return EraseDialog(dialog, reinterpret_cast<HDC>(wParam));
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->dialogFont);
    case WM_SETFONT: w->dialogFont = reinterpret_cast<HFONT>(wParam); return 0;

    case WM_CLOSE: return 0;  // a modeless dialog is closed by its owner
    case WM_CTLCOLORDLG: {
        // The default colours, behind the class's own brush when it has one.
        LRESULT face = DefWindowProcA(dialog, message, wParam, lParam);
        w = FindWindowRecord(dialog);
        return w && w->windowClass->background ? reinterpret_cast<LRESULT>(w->windowClass->background) : face;
    }
    default: return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// The first visible, enabled child with WS_TABSTOP: where WM_INITDIALOG
// suggests the focus should go.
HWND FirstTabStop(HWND dialog) {
    Window* w = FindWindowRecord(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = FindWindowRecord(child);
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return child;
    }
    return nullptr;
}

bool CreateItem(HWND dialog, HINSTANCE instance, const BaseUnits& units, const DialogItem& item, HFONT font) {
    std::string className = ClassNameFor(item.className);
    RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
    const char* title = item.title.isOrdinal ? "" : item.title.text.c_str();
    HWND control =
        CreateWindowExA(item.exStyle, className.c_str(), title, item.style | WS_CHILD, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                        const_cast<BYTE*>(item.creationData));
    if (!control) return false;
    if (font) Dispatch(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

}  // namespace

void RegisterDialogClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterSystemClass(wc, kDialogAtom);
}

}  // namespace win32

using namespace win32;

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent, DLGPROC dialogProc,
                                LPARAM initParam) {
    DialogTemplate dialog;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dialogTemplate);
    if (!bytes || !ReadDialogTemplate(bytes, TemplateBound(bytes, instance), &dialog)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HFONT font = MakeDialogFont(dialog);
    if (UsesOwnFont(dialog) && !font) return nullptr;
    BaseUnits units = UnitsFor(font);
    RECT r = ToPixels(units, dialog.x, dialog.y, dialog.cx, dialog.cy);
    if (!(dialog.style & WS_CHILD) && parent) {
        POINT origin{0, 0};  // a pop-up is placed from its owner's client origin
        ClientToScreen(parent, &origin);
        r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }
    std::string className = ClassNameFor(dialog.className);
    LPCSTR classArg = className.empty() ? MAKEINTATOM(kDialogAtom) : className.c_str();
    HWND window =
        CreateWindowExA(dialog.exStyle, classArg, dialog.title.text.c_str(), dialog.style & ~WS_VISIBLE, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
    if (!window) {
        if (font) DeleteObject(font);
        return nullptr;
    }
    if (font) FindWindowRecord(window)->ownedFont = font;
    if (BYTE* slot = ExtraBytes(window, DWLP_DLGPROC, sizeof(DLGPROC)))
        std::memcpy(slot, &dialogProc, sizeof dialogProc);

    if (font) {
        FindWindowRecord(window)->dialogFont = font;
        Dispatch(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    for (const DialogItem& item : dialog.items) {
        if (!IsWindow(window)) return nullptr;
        if (!CreateItem(window, instance, units, item, font) && !(dialog.style & DS_NOFAILCREATE)) {
            DestroyWindow(window);
            return nullptr;
        }
    }
    if (!IsWindow(window)) return nullptr;
    HWND focus = FirstTabStop(window);
    if (Dispatch(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam) && focus && IsWindow(focus))
        SetFocus(focus);
    if (!IsWindow(window)) return nullptr;
    if (dialog.style & WS_VISIBLE) ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

// A procedure that claims WM_ERASEBKGND (returns TRUE) leaves the
// background as it is, which for a child is what its parent painted beneath
// it (paint.cpp); one that does not gets the dialog's colour.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!FindWindowRecord(dialog)) return 0;
    if (DLGPROC proc = StoredDialogProc(dialog)) {
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (!FindWindowRecord(dialog)) return handled;
        if (handled) {
            if (ReturnsDirectly(message)) return handled;
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
        }
    }
    return DefaultDialogProcessing(dialog, message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindowRecord(dialog);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND child : w->children) {
        Window* c = FindWindowRecord(child);
        if (!c) continue;
        // Template ids are 16 bits, so -1 and 0xFFFF name the same control.
        if (c->id == static_cast<UINT_PTR>(static_cast<UINT>(id)) ||
            (c->id <= 0xFFFF && static_cast<WORD>(c->id) == static_cast<WORD>(id)))
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (text && size > 0) text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, text, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

LONG GetDialogBaseUnits(void) {
    BaseUnits units = SystemUnits();
    return MAKELONG(units.x, units.y);
}
