// Registration: enters the module in the host's list of effects in the
// registry, under HKEY_LOCAL_MACHINE. Unregistration is not offered.
//
// Two keys are written: the list key, root plus category, whose value named
// by the whole menu path holds the module's file name; and the record key,
// root plus effect number, with "Catagory", "Name" and "Path" (the first
// name spelt as the host reads it). Every value is REG_SZ with a byte count
// that leaves out the terminating zero. Registering again overwrites the
// same values. No registry result is examined: a key that cannot be created
// leaves its values unwritten.
#include <windows.h>

#include "records/fx_exports.h"
#include "support/module_instance.h"
#include "resources/resource_ids.h"
#include "support/tokens.h"

static const char kListRoot[] = "Software\\Orvanta\\Glimmerdesk\\10.0\\fx\\3.0\\Effects\\";
static const char kRecordRoot[] = "Software\\Orvanta\\Glimmerdesk\\10.0\\fx\\3.0\\Effect\\";
static const int kEffectNumber = 50;
// Every text buffer here, the module file name's included.
static const int kTextSize = 260;
// Separates the category from the effect name in the menu path.
static const char kMenuSeparator = '>';

// Appends 'text' to the terminated text in 'buffer' of 'size' bytes, cutting
// it so that the result stays terminated.
static void AppendText(char* buffer, int size, const char* text) {
    int length = lstrlenA(buffer);
    if (length < size - 1) lstrcpynA(buffer + length, text, size - length);
}

// String resource 'id' into 'buffer'; an empty text when there is none.
static void LoadText(UINT id, char* buffer) {
    buffer[0] = 0;
    if (LoadStringA(ModuleInstance(), id, buffer, kTextSize) <= 0) buffer[0] = 0;
}

// The module's full file name, always terminated: when it is cut to fit, or
// the call fails, the buffer still ends in a zero.
static void LoadModuleFileName(char* buffer) {
    DWORD length = GetModuleFileNameA(ModuleInstance(), buffer, kTextSize);
    if (length >= (DWORD)kTextSize) length = kTextSize - 1;
    buffer[length] = 0;
}

// The effect name: the text after the first separator of 'menuPath', up to
// the next one; empty when the path has no separator. 'menuPath' is cut.
static const char* EffectName(char* menuPath) {
    char* first = (char*)FindChar(menuPath, (uint16_t)kMenuSeparator);
    if (!first) return "";
    char* name = first + 1;
    char* next = (char*)FindChar(name, (uint16_t)kMenuSeparator);
    if (next) *next = 0;
    return name;
}

static void SetText(HKEY key, const char* name, const char* text) {
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)lstrlenA(text));
}

// The list key: root plus category, the menu path naming the module's file.
static void WriteListEntry(void) {
    char keyName[kTextSize];
    char category[kTextSize];
    char menuPath[kTextSize];
    char fileName[kTextSize];
    LoadText(IDS_CATEGORY, category);
    lstrcpynA(keyName, kListRoot, kTextSize);
    AppendText(keyName, kTextSize, category);
    LoadText(IDS_MENU_PATH, menuPath);
    LoadModuleFileName(fileName);
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key) != ERROR_SUCCESS) return;
    SetText(key, menuPath, fileName);
    RegCloseKey(key);
}

// The record key: root plus effect number, with category, name and path.
static void WriteRecordEntry(void) {
    char keyName[kTextSize];
    char number[kTextSize];
    char category[kTextSize];
    char menuPath[kTextSize];
    char fileName[kTextSize];
    lstrcpynA(keyName, kRecordRoot, kTextSize);
    wsprintfA(number, "%d", kEffectNumber);
    AppendText(keyName, kTextSize, number);
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key) != ERROR_SUCCESS) return;
    LoadText(IDS_CATEGORY, category);
    LoadText(IDS_MENU_PATH, menuPath);
    const char* name = EffectName(menuPath);
    LoadModuleFileName(fileName);
    SetText(key, "Catagory", category);
    SetText(key, "Name", name);
    SetText(key, "Path", fileName);
    RegCloseKey(key);
}

FX_EXPORT int FX_CALL DllRegisterServer(void) {
    WriteListEntry();
    WriteRecordEntry();
    return 0;
}
