// The module's one allocator: every heap block (parameter records, returned
// parameter strings, map sets) is global memory.
//
// A block of n bytes is movable global memory of n rounded up to the next
// multiple of 16 above n, not zero-filled, locked for its whole life, so a
// host that frees it with the global memory functions frees it properly.
#pragma once

#include <stddef.h>

// Returns the block's address, or null when the memory cannot be allocated
// or locked (nothing is left allocated then).
void* MemoryBlockAlloc(size_t bytes);

// Unlocks and frees the block at 'block'; null does nothing.
void MemoryBlockFree(void* block);
