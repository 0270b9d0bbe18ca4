// The threshold effect on the host's frames: one cut-off per channel, every
// channel value at or above its cut-off becomes 255 and every value below it 0.
//
// Results are 1 when every row was processed and 0 when the host stopped the
// run or the work could not start.
#pragma once

#include <stdint.h>

#include "effect/row_driver.h"
#include "records/fx_records.h"
#include "tonemap/channel_map_set.h"

// The tone-map threshold (percent) that a slider level stands for: 101 -
// level, where level 0 counts as level 1. Worked in 64 bits and held to the
// 32-bit range, so that every level keeps its meaning: above 101 the table
// turns every value to 255, below 0 every value to 0, and 101 (threshold 0)
// leaves the channel unchanged.
int32_t ThresholdForLevel(int32_t level);

// Selects and builds the maps that 'dataType' needs from the levels of
// 'params': grey (0, 1) sets black from level1; RGB (3) red, green, blue from
// level1, level2, level3; CMYK (4) cyan, magenta, yellow, black from level1
// to level4. Any other type touches no map. Returns 1, or 0 for a null set or
// null params.
int32_t BuildThresholdMaps(ChannelMapSet* set, int32_t dataType, const ThresholdParams* params);

// Runs every row of the record's frames through the run's pixel plan
// (ThresholdRunRowProc, exactly the bytes of ThresholdRowProc) with a map
// set built for the record's data type. record->privateData holds the set
// while the rows run and 'params' again when this returns. Returns the row
// driver's result, or 0 (frame, progress and privateData untouched) when the
// map set cannot be allocated.
int32_t ApplyThreshold(EffectRecord* record, const ThresholdParams* params);

// The plain per-byte row callback, the reference that the pixel plan is held
// to: privateData is the ChannelMapSet. Rewrites 'width' pixels of srcLine
// into dstLine through the channel tables; grey and RGB go through the
// master table as 255 - s. Writes nothing for width 0 or less, for a data
// type other than 0, 1, 3 and 4, or without a set.
int32_t ThresholdRowProc(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                         int32_t dataType, FRMTYPEINFO* typeInfo, void* privateData);
