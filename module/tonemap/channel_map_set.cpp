// Selecting channel maps by id.
#include "tonemap/channel_map_set.h"

#include "support/memory_block.h"

// Hands out a set's tone maps by id, optionally carrying the current map's contents over to the
// selected slot. ChannelMapSetCreate has to prepare the set first, because selecting relies on
// currentId and the stored maps.
static const int kResetPoints = 11;

static int IsMapId(uint32_t id) { return id >= MAP_MASTER && id <= MAP_BLACK; }

ChannelMapSet* ChannelMapSetCreate(ChannelMapSet* set) {
    if (!set) set = (ChannelMapSet*)MemoryBlockAlloc(sizeof(ChannelMapSet));
    if (!set) return 0;
    for (int slot = 0; slot < CHANNEL_MAP_COUNT; ++slot) ToneMapReset(&set->maps[slot], kResetPoints, 0);
    set->currentId = MAP_NONE;
    return set;
}

ToneMap* ChannelMapSetSelect(ChannelMapSet* set, uint16_t id, int32_t moveCurrent) {
    if (!set) return 0;
    ToneMap moved;
    if (moveCurrent) {
        int source = IsMapId(set->currentId) ? set->currentId - MAP_MASTER : 0;
        // Copied before the reset, since source and target may be the same slot. Without a current
        // map, slot 0 (master) is the source.
        moved = set->maps[source];
        ToneMapReset(&set->maps[source], kResetPoints, 0);
        set->currentId = id;
    }
    if (!IsMapId(id)) return 0;

    ToneMap* map = &set->maps[id - MAP_MASTER];
    if (moveCurrent) *map = moved;
    if (id >= MAP_CYAN) {
        map->flipped = 1;
        ToneMapFlip(map);
    } else {
        map->flipped = 0;
    }
    return map;
}
