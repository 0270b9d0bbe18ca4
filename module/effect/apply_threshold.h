// The threshold effect on the host's frames, from its parameters.
//
// Results are 1 when every row was processed and 0 when the host stopped the
// run or the work could not start.
#pragma once

#include <stdint.h>

#include "records/fx_records.h"

// Runs every row of the record's frames through the run's pixel plan
// (ThresholdRunRowProc, exactly the bytes of ThresholdRowProc) with a map
// set built for the record's data type. record->privateData holds the set
// while the rows run and 'params' again when this returns. Returns the row
// driver's result, or 0 (frame, progress and privateData untouched) when the
// map set cannot be allocated.
int32_t ApplyThreshold(EffectRecord* record, const ThresholdParams* params);
