// The threshold effect's maps: one cut-off per channel, every channel value
// at or above its cut-off becomes 255 and every value below it 0; and the
// plain per-byte row mapping through them, the reference that the run's
// pixel plan (effect/threshold_run.h) is held to.
//
// Results are 1 on success and 0 on failure.
#pragma once

#include <stdint.h>

#include "records/fx_records.h"
#include "tonemap/channel_map_set.h"

// The tone-map threshold (percent) that a slider level stands for: 101 -
// level, where level 0 counts as level 1. Worked in 64 bits and held to the
// 32-bit range, so that every level keeps its meaning: above 101 the table
// turns every value to 255, below 0 every value to 0, and 101 (threshold 0)
// leaves the channel unchanged.
int32_t ThresholdForLevel(int32_t level);

// Selects and builds the maps that 'dataType' needs from the levels of
// 'params': grey (FRM_DATATYPE_GREY and _GREY_ALT) sets black from level1;
// RGB red, green, blue from level1, level2, level3; CMYK cyan, magenta,
// yellow, black from level1 to level4. Any other type touches no map.
// Returns 1, or 0 for a null set or null params.
int32_t BuildThresholdMaps(ChannelMapSet* set, FRMDATATYPE dataType, const ThresholdParams* params);

// The plain per-byte row callback (a RowProc), the reference that the pixel
// plan is held to: privateData is the ChannelMapSet. Rewrites 'width' pixels
// of srcLine into dstLine through the channel tables; grey and RGB go
// through the master table as 255 - s. Writes nothing for width 0 or less,
// for a data type other than grey, RGB and CMYK, or without a set.
int32_t ThresholdRowProc(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                         FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData);
