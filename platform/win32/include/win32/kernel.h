// KERNEL32 as this project uses it: global memory, modules and resources,
// code pages and a few string functions.
#pragma once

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
