// Window classes: registration per instance, atoms, and the system classes
// that every instance can use.
#include "platform/win32/user/system_classes.h"
#include "platform/win32/user/window_manager.h"

#include <algorithm>
#include <cctype>

namespace win32 {

// Until the trackbar is part of the build its registration is a no-op; the
// real one replaces this at link time.
__attribute__((weak)) void RegisterTrackbarClass() {}

namespace {

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Process-wide registry behind each lookup and registration here. System and per-instance classes
// share one list, told apart by their system flag. Atoms are kept apart from classes, so a name
// keeps its atom after its class is unregistered and gets the same one if registered again.
struct ClassTable {
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<std::string, ATOM> atoms;  // lower-case name -> atom
    ATOM nextAtom = 0xC000;
    bool systemReady = false;
};

ClassTable& Table() {
    static ClassTable table;
    return table;
}

void EnsureSystemClasses() {
    ClassTable& table = Table();
    if (table.systemReady) return;
    // Set before the registrations, so that a class lookup made from inside one of them returns
    // here at once instead of starting them again.
    table.systemReady = true;
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterDialogClass();
    RegisterTrackbarClass();
}

// Gives one atom per name, ignoring case: "Foo" and "FOO" share an entry. A name already known
// keeps its atom even when a different fixed one is passed. Otherwise fixed is used if nonzero,
// else the counter, so the first such name gets 0xC000.
ATOM AtomFor(const std::string& name, ATOM fixed) {
    ClassTable& table = Table();
    std::string key = Lower(name);
    auto found = table.atoms.find(key);
    if (found != table.atoms.end()) return found->second;
    ATOM atom = fixed ? fixed : table.nextAtom++;
    table.atoms[key] = atom;
    return atom;
}

bool Matches(const WindowClass& cls, LPCSTR name) {
    // The atom test must come first: an atom travels in the pointer's value, and Lower would read
    // memory at an address such as 0xC000.
    if (IS_INTRESOURCE(name)) return cls.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return Lower(cls.name) == Lower(name);
}

// A null instance stands for the program's own module, as it does in Win32.
HINSTANCE Owner(HINSTANCE instance) { return instance ? instance : GetModuleHandleA(nullptr); }

std::shared_ptr<WindowClass> FindOwn(LPCSTR name, HINSTANCE instance) {
    // Classes are stored under the resolved module, so a null instance has to be resolved before
    // the comparison. Two instances may hold classes with the same name and atom; only the
    // instance tells them apart.
    instance = Owner(instance);
    for (auto& cls : Table().classes)
        if (!cls->system && cls->instance == instance && Matches(*cls, name)) return cls;
    return nullptr;
}

std::shared_ptr<WindowClass> FindSystem(LPCSTR name) {
    for (auto& cls : Table().classes)
        if (cls->system && Matches(*cls, name)) return cls;
    return nullptr;
}

// Copies the caller's strings, so its structure need not outlive the call. The caller must have
// passed the data through Usable, since a null name or a negative byte count would break the
// copies below. Atom and system flag are left for the caller to fill in.
std::shared_ptr<WindowClass> MakeClass(const WNDCLASSA& wc) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->classExtra = wc.cbClsExtra;
    cls->windowExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // A menu given as an integer resource is not a string to copy; menuName then stays empty.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) cls->menuName = wc.lpszMenuName;
    cls->classBytes.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    return cls;
}

bool Usable(const WNDCLASSA* wc) {
    return wc && wc->lpszClassName && !IS_INTRESOURCE(wc->lpszClassName) && wc->lpszClassName[0] && wc->lpfnWndProc &&
           wc->cbClsExtra >= 0 && wc->cbWndExtra >= 0 && wc->cbClsExtra <= 40000 && wc->cbWndExtra <= 40000;
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    EnsureSystemClasses();
    // An instance's class hides a system class of the same name. This holds for atoms too, because
    // both share the atom AtomFor keeps for that name.
    if (auto own = FindOwn(name, instance)) return own;
    return FindSystem(name);
}

// A string comes back as given, registered or not. An atom is searched by value and gives the
// lower-case key, so a class registered as "Foo" comes back as "foo"; an unknown atom gives an
// empty string.
std::string ClassNameOf(LPCSTR name) {
    if (!name) return std::string();
    if (!IS_INTRESOURCE(name)) return name;
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& entry : Table().atoms)
        if (entry.second == atom) return entry.first;
    return std::string();
}

// Does not call EnsureSystemClasses, being the function its registrations are meant to reach. Bad
// data or a system name already present gives 0 and leaves the table unchanged.
ATOM RegisterSystemClass(const WNDCLASSA& wndClass, ATOM fixedAtom) {
    if (!Usable(&wndClass) || FindSystem(wndClass.lpszClassName)) return 0;
    auto cls = MakeClass(wndClass);
    cls->system = true;
    cls->instance = nullptr;
    cls->atom = AtomFor(cls->name, fixedAtom);
    Table().classes.push_back(cls);
    return cls->atom;
}

}  // namespace win32

using namespace win32;

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    if (!Usable(wndClass)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Must precede AtomFor below: system names then claim their atoms before a program's class of
    // the same name could take one from the counter.
    EnsureSystemClasses();
    if (FindOwn(wndClass->lpszClassName, wndClass->hInstance)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = MakeClass(*wndClass);
    cls->instance = Owner(wndClass->hInstance);
    cls->atom = AtomFor(cls->name, 0);
    Table().classes.push_back(cls);
    return cls->atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (!className) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // FindOwn skips system classes, so naming one fails as if it did not exist.
    auto cls = FindOwn(className, instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (cls->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& classes = Table().classes;
    // Compares shared pointers, so just this record goes. Its name stays in the atom map.
    classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass) {
    auto cls = FindClass(className, instance);
    if (!cls || !wndClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wndClass->style = cls->style;
    wndClass->lpfnWndProc = cls->proc;
    wndClass->cbClsExtra = cls->classExtra;
    wndClass->cbWndExtra = cls->windowExtra;
    // System classes are stored with a null instance, so the caller's own is reported for them.
    wndClass->hInstance = cls->system ? instance : cls->instance;
    wndClass->hIcon = cls->icon;
    wndClass->hCursor = cls->cursor;
    wndClass->hbrBackground = cls->background;
    wndClass->lpszMenuName = nullptr;
    // Hands back the caller's pointer rather than the stored name: an atom passed in comes out as
    // that atom.
    wndClass->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
    Window* w = FindWindowRecord(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!name || size <= 0) return 0;
    const std::string& text = w->windowClass->name;
    // The size includes the terminator. With "Button" and size 4, three characters are copied,
    // "But" is stored and 3 is returned; size 1 gives an empty string and 0.
    int count = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy(text.begin(), text.begin() + count, name);
    name[count] = '\0';
    return count;
}
