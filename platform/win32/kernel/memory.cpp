// Global memory: GlobalAlloc and friends over the C heap.
//
// Every block is recorded in one table, keyed by its handle and by its
// address, so that bad handles are refused rather than followed and tests can
// count the live blocks. A movable block's handle is a small tagged number,
// never an address, so code that forgets to lock fails loudly.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/kernel/memory_faults.h"

namespace {

struct Block {
    void* address;
    SIZE_T size;
    bool movable;
    unsigned locks;
};

struct Heap {
    std::mutex mutex;
    std::unordered_map<HGLOBAL, Block> blocks;
    std::unordered_map<const void*, HGLOBAL> byAddress;
    uintptr_t nextMovable = 0;
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // never destroyed: modules free blocks at exit
    return *heap;
}

Block* Find(Heap& heap, HGLOBAL memory) {
    auto found = heap.blocks.find(memory);
    return found == heap.blocks.end() ? nullptr : &found->second;
}

}  // namespace

namespace win32 {

size_t LiveGlobalBlocks() {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.blocks.size();
}

}  // namespace win32

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (win32::ShouldFailGlobalAlloc()) return nullptr;
    // One byte at least, so that every block has an address of its own.
    void* address = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!address) return nullptr;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    bool movable = (flags & GMEM_MOVEABLE) != 0;
    // Movable handles are odd small numbers shifted into a range no heap
    // address takes, so they can never be mistaken for a pointer.
    HGLOBAL handle = movable ? reinterpret_cast<HGLOBAL>(((++heap.nextMovable) << 4) | 0x4) : address;
    heap.blocks[handle] = Block{address, bytes, movable, 0};
    heap.byAddress[address] = handle;
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, memory);
    if (!block) return nullptr;
    if (block->movable) ++block->locks;
    return block->address;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, memory);
    if (!block || !block->movable || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    auto found = heap.byAddress.find(address);
    return found == heap.byAddress.end() ? nullptr : found->second;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = Find(heap, memory);
    if (!block) return memory;
    void* address = block->address;
    heap.byAddress.erase(address);
    heap.blocks.erase(memory);
    std::free(address);
    return nullptr;
}
