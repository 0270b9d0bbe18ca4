// KERNEL32 as this project uses it: global memory, modules and resources,
// code pages and a few string functions.
#pragma once

#include <stdarg.h>

#include "types.h"

// --- Global memory ---------------------------------------------------------
// Thread-safe. A fixed block's handle is its address; a movable block's
// handle is an opaque value that GlobalLock turns into the address.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Returns the new block's handle, or null when out of memory (or when a test
// fault says so). A request for 0 bytes gives a valid, empty block.
WIN32API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Returns the block's address and counts the lock; null for a bad handle.
WIN32API LPVOID GlobalLock(HGLOBAL memory);
// Counts one lock off; returns TRUE while the block stays locked.
WIN32API BOOL GlobalUnlock(HGLOBAL memory);
// Returns the handle of the block that starts at 'address', or null.
WIN32API HGLOBAL GlobalHandle(LPCVOID address);
// Returns the requested size of the block, or 0 for a bad handle.
WIN32API SIZE_T GlobalSize(HGLOBAL memory);
// Frees the block; returns null on success and the handle on failure.
WIN32API HGLOBAL GlobalFree(HGLOBAL memory);

// --- Errors ----------------------------------------------------------------
// The last error is kept per thread, as on Windows.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// Cannot fail.
WIN32API DWORD GetLastError(void);
WIN32API void SetLastError(DWORD error);

// --- Modules ---------------------------------------------------------------
// A module is a shared object opened by LoadLibraryA (or one that the test kit
// registers). Its HINSTANCE knows the full file name and the compiled
// resources that the object announced while it was being opened.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

typedef BOOL(WINAPI* DLLMAIN_PROC)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Opens the module and calls its DllMain with DLL_PROCESS_ATTACH; loading a
// module that is already loaded only counts it up. Returns null, with the
// last error set, when the file cannot be opened (ERROR_MOD_NOT_FOUND), when
// its resources are malformed (ERROR_BAD_EXE_FORMAT) or when DllMain refuses
// to attach (ERROR_DLL_INIT_FAILED; DllMain is then called to detach).
WIN32API HMODULE LoadLibraryA(LPCSTR fileName);
// Counts the module down; at the last free calls DllMain with
// DLL_PROCESS_DETACH and closes it. FALSE (ERROR_INVALID_HANDLE) for a
// handle that is not a loaded module.
WIN32API BOOL FreeLibrary(HMODULE module);
// The exported function of that name, or null (ERROR_PROC_NOT_FOUND).
// Names only; ordinals are not supported.
WIN32API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Copies the module's full file name (null: the program's) into 'buffer',
// always terminated. Returns the length copied; when the name does not fit it
// is cut to size - 1 characters, the result is 'size' and the last error is
// ERROR_INSUFFICIENT_BUFFER. 0 for a bad handle (ERROR_INVALID_HANDLE).
WIN32API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// The loaded module whose file name, or whose last path component, matches
// 'name' without regard to case; null: a handle standing for the program.
// Null (ERROR_MOD_NOT_FOUND) when no such module is loaded.
WIN32API HMODULE GetModuleHandleA(LPCSTR name);

// How a shared object reaches the layer: its static constructor announces its
// DllMain (or null) and its compiled resources; LoadLibraryA ties the
// announcement to the module it opens. Withdrawn from its static destructor.
WIN32API void Win32AnnounceModule(DLLMAIN_PROC dllMain, const void* resources, size_t resourcesSize);
WIN32API void Win32WithdrawModule(const void* resources);

// --- Resources -------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)

// Finds a resource by name and type, each an ordinal (MAKEINTRESOURCEA), a
// "#123" text standing for the ordinal, or a name compared without regard to
// case. Any language. Null, with the last error set, when there is none.
WIN32API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data as a handle (resources are never moved); null for a
// resource that is not the module's.
WIN32API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The address of a loaded resource's data; null for a null handle.
WIN32API LPVOID LockResource(HGLOBAL resource);
// The size of the resource's data in bytes; 0 for a resource that is not the module's.
WIN32API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Copies string 'id' of the module's string table, converted to the ANSI
// code page, into 'buffer', cut to size - 1 bytes (never inside a double-byte
// character) and terminated. Returns the bytes copied, without the
// terminator; 0 when the string is missing (ERROR_RESOURCE_NAME_NOT_FOUND),
// empty, or the buffer is null or of size 0.
WIN32API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// --- Code pages ------------------------------------------------------------
// The ANSI code page is 1252 unless the environment variable WIN32_ACP or the
// test kit says 932. Only those two code pages are known.
#define CP_ACP 0
#define CP_OEMCP 1
#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

typedef struct _cpinfo {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;

// Fills 'info'; FALSE (ERROR_INVALID_PARAMETER) for an unknown code page or a null record.
WIN32API BOOL GetCPInfo(UINT codePage, LPCPINFO info);
// TRUE when 'byte' starts a double-byte character in the ANSI code page.
WIN32API BOOL IsDBCSLeadByte(BYTE byte);
// Converts 'count' bytes (-1: up to and including the terminator) to UTF-16.
// Flags must be 0; a byte that has no character becomes the code page's
// default character. With 'wideSize' 0 returns the characters needed.
// Returns the characters written (the terminator counted when 'count' is -1);
// 0 with ERROR_INSUFFICIENT_BUFFER when they do not fit, 0 with
// ERROR_INVALID_PARAMETER for an unknown code page, bad flags or null text.
WIN32API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int count, LPWSTR wide, int wideSize);
// Converts 'count' UTF-16 characters (-1: with the terminator) to the code
// page; a character the code page lacks becomes 'defaultChar' (null: "?") and
// sets *usedDefault. Same results and errors as MultiByteToWideChar.
WIN32API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int count, LPSTR text, int textSize,
                                 LPCSTR defaultChar, BOOL* usedDefault);

// --- Strings ---------------------------------------------------------------
// Compares without regard to case, folding ASCII letters only, which is
// all the module's texts need. A null text counts as empty. <0, 0 or >0.
WIN32API int lstrcmpiA(LPCSTR a, LPCSTR b);
// Compares byte by byte; a null text counts as empty.
WIN32API int lstrcmpA(LPCSTR a, LPCSTR b);
// The length in bytes; 0 for null.
WIN32API int lstrlenA(LPCSTR text);
// Copies and returns 'to'; null when either pointer is null.
WIN32API LPSTR lstrcpyA(LPSTR to, LPCSTR from);
// Copies at most size - 1 bytes and terminates; returns 'to', null when
// either pointer is null.
WIN32API LPSTR lstrcpynA(LPSTR to, LPCSTR from, int size);
// Appends and returns 'to'; null when either pointer is null.
WIN32API LPSTR lstrcatA(LPSTR to, LPCSTR from);

// The system's own formatter: %d %i %u %x %X %c %s %ls (a 16-bit wide text)
// %lc %S %C %%, with the flags '-', '0' and '#', a width and a precision, and
// the size prefixes 'l' and 'h' (both 32 bits wide here, as on Windows).
// Writes at most 1024 bytes, the terminator included. Returns the bytes
// written without the terminator.
WIN32API int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments);
WIN32API int wsprintfA(LPSTR buffer, LPCSTR format, ...);

// --- Arithmetic --------------------------------------------------------------
// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result does not fit in an int.
WIN32API int MulDiv(int a, int b, int c);
