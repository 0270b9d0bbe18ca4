// One run of the threshold effect: the map set and the pixel plan made from
// it once, before the rows are walked, so that each row only maps bytes.
//
// Pointer results are null on failure; other results are 1 on success and 0
// on failure.
#pragma once

#include <stdint.h>

#include "effect/pixel_kernels.h"
#include "effect/row_driver.h"
#include "tonemap/channel_map_set.h"

struct ThresholdRun {
    ChannelMapSet set;
    int32_t prepared;      // nonzero: 'plan' was made, for 'dataType'
    FRMDATATYPE dataType;  // the type that 'plan' was made for
    PixelPlan plan;
};

// A new run in one memory block, its map set reset (ChannelMapSetCreate) and
// no plan yet. Release it with MemoryBlockFree. Returns null when the block
// cannot be allocated.
ThresholdRun* ThresholdRunCreate(void);

// Makes the run's plan for 'dataType' from its map set's tables as they
// stand, to run with 'kernel' (PIXEL_KERNEL_AUTO: the best here). Call it
// after the maps are built. Returns 1, or 0 for a null run or an unavailable
// kernel (then rows go through the plain loop).
int32_t ThresholdRunPrepare(ThresholdRun* run, FRMDATATYPE dataType, int32_t kernel);

// The row callback of a prepared run: privateData is the ThresholdRun. Gives
// exactly the bytes of ThresholdRowProc over the run's map set; a row of a
// data type other than the prepared one goes through ThresholdRowProc.
// Writes nothing for width 0 or less, a negative or unhandled data type, a
// null line, or without a run.
int32_t ThresholdRunRowProc(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                            FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData);
