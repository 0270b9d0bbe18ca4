// The eight channel maps of one run: master, red, green, blue, cyan,
// magenta, yellow and black (the black map also serves grey frames).
//
// A set is one memory block (support/memory_block.h); its creator releases
// it with MemoryBlockFree. Pointer results are null on failure.
#pragma once

#include <stdint.h>

#include "tonemap/map_ids.h"
#include "tonemap/tone_map.h"

#define CHANNEL_MAP_COUNT 8

struct ChannelMapSet {
    ToneMap maps[CHANNEL_MAP_COUNT];  // slot = map id - MAP_MASTER
    uint16_t currentId;               // MAP_NONE when there is none
};

// Resets every map to an eleven-point diagonal (flipped 0, identity table)
// with no current map. With a null 'set' a new block is allocated first.
// Returns the set, or null when the new block cannot be allocated.
ChannelMapSet* ChannelMapSetCreate(ChannelMapSet* set);

// Returns the map of 'id', or null for an id outside MAP_MASTER..MAP_BLACK
// (or a null set). With 'moveCurrent' the current map's contents move to the
// selected slot and 'id' becomes current (also when it is not a map id).
// The selected map's 'flipped' becomes 0 for master, red, green and blue;
// cyan, magenta, yellow and black get 1 and are mirrored with ToneMapFlip.
// No table is rebuilt.
ToneMap* ChannelMapSetSelect(ChannelMapSet* set, uint16_t id, int32_t moveCurrent);
