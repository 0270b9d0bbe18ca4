// Memory blocks over movable global memory, locked for life.
#include "support/memory_block.h"

#include <windows.h>

void* MemoryBlockAlloc(size_t bytes) {
    // The next multiple of 16 that is greater than n.
    size_t rounded = (bytes / 16 + 1) * 16;
    if (rounded < bytes) return 0;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, rounded);
    if (!memory) return 0;
    void* block = GlobalLock(memory);
    if (!block) GlobalFree(memory);
    return block;
}

void MemoryBlockFree(void* block) {
    if (!block) return;
    HGLOBAL memory = GlobalHandle(block);
    if (!memory) return;
    GlobalUnlock(memory);
    GlobalFree(memory);
}
