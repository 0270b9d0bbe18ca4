// Folding the master and channel tables into one table per byte position.
#include "effect/composed_tables.h"

#include <string.h>

#include "kelfrm40/frame_library.h"

// Folds the master table and a channel's table into one 256-entry table per byte position, then
// labels each result as a step, an identity or neither. ComposeTables tests the master for
// identity once, chooses the mirrored or direct fold and the channel maps by data type, and
// classifies each table it filled. Map ids index the set's array relative to MAP_MASTER, so an id
// below it would read outside the array.
static const unsigned char* MapTable(const ChannelMapSet* set, uint16_t id) { return set->maps[id - MAP_MASTER].table; }

// Grey and RGB go through the master table as 255 - s and come back as
// 255 - M[...]. With the master at the identity, as the effect leaves it,
// both routes come to the channel's own table.
static void ComposeMirrored(unsigned char* out, const unsigned char* channel, const unsigned char* master,
                            int32_t masterIsIdentity) {
    if (masterIsIdentity) {
        memcpy(out, channel, 256);
        return;
    }
    // For s = 200 the master is read at 55; if it holds 60 there, the result is channel[195].
    for (int s = 0; s < 256; ++s) out[s] = channel[255 - master[255 - s]];
}

static void ComposeDirect(unsigned char* out, const unsigned char* channel, const unsigned char* master,
                          int32_t masterIsIdentity) {
    if (masterIsIdentity) {
        memcpy(out, channel, 256);
        return;
    }
    for (int s = 0; s < 256; ++s) out[s] = channel[master[s]];
}

int32_t TableStepCut(const unsigned char* table) {
    if (!table) return -1;
    int32_t cut = 0;
    while (cut < 256 && table[cut] == 0) ++cut;
    // An all-zero table arrives here with cut 256, skips the loop and returns 256. A table
    // starting 0, 0, 7 stops at cut 2 and is rejected on the 7.
    for (int32_t v = cut; v < 256; ++v) {
        if (table[v] != 255) return -1;
    }
    return cut;
}

int32_t TableIsIdentity(const unsigned char* table) {
    if (!table) return 0;
    for (int v = 0; v < 256; ++v) {
        if (table[v] != v) return 0;
    }
    return 1;
}

static void Classify(ComposedTables* out, int32_t channel) {
    const unsigned char* table = out->table[channel];
    int32_t cut = TableStepCut(table);
    // A table that is no step also stores 0, which is a valid cut as well, so shape must be
    // checked before cut is used.
    out->cut[channel] = cut < 0 ? 0 : cut;
    if (cut >= 0)
        out->shape[channel] = TABLE_SHAPE_STEP;
    else if (TableIsIdentity(table))
        out->shape[channel] = TABLE_SHAPE_IDENTITY;
    else
        out->shape[channel] = TABLE_SHAPE_OTHER;
}

int32_t ComposeTables(ComposedTables* out, const ChannelMapSet* set, FRMDATATYPE dataType) {
    if (!out || !set) return 0;
    // Zeroing also gives unused positions TABLE_SHAPE_OTHER and, for an unlisted type, leaves
    // every table blank.
    memset(out, 0, sizeof(*out));
    const unsigned char* master = MapTable(set, MAP_MASTER);
    const int32_t identity = TableIsIdentity(master);
    switch (dataType) {
    case FRM_DATATYPE_GREY:
    case FRM_DATATYPE_GREY_ALT:
        out->channels = 1;
        ComposeMirrored(out->table[0], MapTable(set, MAP_BLACK), master, identity);
        break;
    case FRM_DATATYPE_RGB:
        out->channels = 3;
        ComposeMirrored(out->table[0], MapTable(set, MAP_BLUE), master, identity);
        ComposeMirrored(out->table[1], MapTable(set, MAP_GREEN), master, identity);
        ComposeMirrored(out->table[2], MapTable(set, MAP_RED), master, identity);
        break;
    case FRM_DATATYPE_CMYK:
        out->channels = 4;
        ComposeDirect(out->table[0], MapTable(set, MAP_CYAN), master, identity);
        ComposeDirect(out->table[1], MapTable(set, MAP_MAGENTA), master, identity);
        ComposeDirect(out->table[2], MapTable(set, MAP_YELLOW), master, identity);
        ComposeDirect(out->table[3], MapTable(set, MAP_BLACK), master, identity);
        break;
    default: out->channels = 0; return 1;
    }
    for (int32_t c = 0; c < out->channels; ++c) Classify(out, c);
    return 1;
}
