// Composed per-channel tables: for each byte of a pixel, the one table that
// takes a source value straight to its result, folded from the master table
// and the channel's table of a ChannelMapSet.
//
// Grey and RGB values pass through the master table mirrored, so their
// composed table is C[255 - M[255 - s]]; CMYK values are used directly,
// C[M[s]]. Each composed table is also classified by its shape, so that a
// kernel can replace the look-up by a compare where the shape allows it.
//
// Functions here return 1 on success and 0 on failure; none of them
// allocates.
#pragma once

#include <stdint.h>

#include "kelfrm40/frame_library.h"
#include "tonemap/channel_map_set.h"

#define COMPOSED_MAX_CHANNELS 4

// The shape of a composed table.
#define TABLE_SHAPE_OTHER 0     // anything: only a look-up gives its values
#define TABLE_SHAPE_STEP 1      // 0 below 'cut', 255 from 'cut' on (cut 0..256)
#define TABLE_SHAPE_IDENTITY 2  // every value maps to itself

struct ComposedTables {
    int32_t channels;  // bytes per pixel: 1 (grey), 3 (RGB), 4 (CMYK); 0: nothing is written
    unsigned char table[COMPOSED_MAX_CHANNELS][256];  // by byte position within the pixel
    int32_t shape[COMPOSED_MAX_CHANNELS];             // TABLE_SHAPE_*
    int32_t cut[COMPOSED_MAX_CHANNELS];               // for a step: the first value that becomes 255
};

// Fills 'out' for lines of 'dataType' from the tables of 'set': grey
// (FRM_DATATYPE_GREY and _GREY_ALT) from the black map; RGB blue, green, red
// by byte; CMYK cyan, magenta, yellow, black by byte. Any other type gives
// channels 0, a line that is left unwritten. Returns 1, or 0 (and 'out' untouched) for a null
// 'out' or 'set'.
int32_t ComposeTables(ComposedTables* out, const ChannelMapSet* set, FRMDATATYPE dataType);

// The cut-off of a step table: the k in 0..256 such that every entry below k
// is 0 and every entry from k on is 255 (k 0: every entry 255; k 256: every
// entry 0). Returns -1 when the table is not such a step.
int32_t TableStepCut(const unsigned char* table);

// Returns 1 when table[v] == v for every v, else 0.
int32_t TableIsIdentity(const unsigned char* table);
