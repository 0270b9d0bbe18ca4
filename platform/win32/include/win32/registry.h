// ADVAPI32's registry as this project uses it: a process-wide store of keys
// and values that lives only in memory (the test kit reads, clears and
// exports it).
//
// Key names are separated by backslashes and compared without regard to
// case; a trailing backslash is harmless. Every function returns
// ERROR_SUCCESS or an error code: ERROR_INVALID_HANDLE for a key handle that
// is not open, ERROR_FILE_NOT_FOUND for a key or value that does not exist,
// ERROR_ACCESS_DENIED for a write through a key opened only to read,
// ERROR_KEY_DELETED for a key deleted while open, ERROR_INVALID_PARAMETER
// for a missing argument.
#pragma once

#include "types.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Opens 'subKey' of 'key', creating it and every missing key on the way.
// A null or empty 'subKey' opens 'key' itself again. The new handle has
// full access.
WIN32API LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, HKEY* result);
// Opens an existing key ('options' must be 0) with the access asked for.
WIN32API LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
WIN32API LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result);
// Closes an open key; the predefined roots can be "closed" any number of times.
WIN32API LSTATUS RegCloseKey(HKEY key);
// Sets a value (a null or empty name: the key's default value) to exactly
// 'size' bytes of 'data', whatever the type says: a string stored without its
// terminator stays so. Null data with a nonzero size is ERROR_INVALID_PARAMETER.
WIN32API LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value's type and bytes. With null 'data', *size gets the byte count.
// When *size is too small, ERROR_MORE_DATA with *size set to the count and
// nothing copied. Strings come back exactly as stored, terminated or not.
WIN32API LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED otherwise).
WIN32API LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
WIN32API LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
