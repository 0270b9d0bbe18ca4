// Cursors from the layer's pictures of them.
#include "sdl_cursors.h"

#include <SDL.h>

#include <vector>

#include "win32/live.h"

namespace preview {

namespace {

// Turns the window layer's cursor handles into SDL cursors and keeps them by handle.
// SdlCursors::For asks the layer for the picture; a system id goes through SdlSystemCursor, with
// the arrow for ids not listed, and masks go through CursorFromMasks. The map owns what was made
// until Clear frees it.
SDL_SystemCursor SdlSystemCursor(unsigned id) {
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// An SDL cursor from a module cursor's masks. Windows' AND 0 paints (XOR 0
// black, 1 white), AND 1 shows the screen (XOR 1 inverted); SDL's mask 1
// paints (data 1 black, 0 white) and mask 0 shows the screen (data 1 inverted).
SDL_Cursor* CursorFromMasks(const win32::live::CursorImage& image) {
    // SDL wants a width that is a multiple of 8, so 20 becomes 24. The added columns stay 0 in
    // both masks, which shows the screen.
    const int width = (image.width + 7) / 8 * 8;
    std::vector<Uint8> data(static_cast<std::size_t>(width / 8) * image.height, 0);
    std::vector<Uint8> mask(data.size(), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
            const bool paints = image.andMask[at] == 0, xorBit = image.xorMask[at] != 0;
            // The leftmost pixel is the highest bit: x = 10 falls in byte 1 of its row, bit 0x20.
            const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            const std::size_t byte = static_cast<std::size_t>(y) * (width / 8) + x / 8;
            if (paints) mask[byte] |= bit;
            if (paints ? !xorBit : xorBit) data[byte] |= bit;
        }
    return SDL_CreateCursor(data.data(), mask.data(), width, image.height, image.hotSpot.x, image.hotSpot.y);
}

}  // namespace

SDL_Cursor* SdlCursors::For(HCURSOR wanted, bool* fromModule) {
    *fromModule = false;
    win32::live::CursorImage image;
    // Asked even for a cursor already made, because fromModule is set from the picture and not
    // kept in the map.
    if (!win32::live::CursorImageOf(wanted, &image)) return nullptr;
    *fromModule = image.systemId == 0;
    auto known = made_.find(wanted);
    if (known != made_.end()) return known->second;
    SDL_Cursor* cursor =
        image.systemId ? SDL_CreateSystemCursor(SdlSystemCursor(image.systemId)) : CursorFromMasks(image);
    // A failure is not stored, so the next request tries again.
    if (cursor) made_[wanted] = cursor;
    return cursor;
}

void SdlCursors::Clear() {
    for (auto& [handle, cursor] : made_) SDL_FreeCursor(cursor);
    // Emptied so that the destructor's own Clear after an earlier one frees nothing twice.
    made_.clear();
}

}  // namespace preview
