// Applying the threshold to the host's frames: the run's maps built from the
// parameters, its plan made once, then every row through it.
#include "effect/apply_threshold.h"

#include "effect/row_driver.h"
#include "effect/threshold.h"
#include "effect/threshold_run.h"
#include "support/memory_block.h"

int32_t ApplyThreshold(EffectRecord* record, const ThresholdParams* params) {
    if (!record || !params) return 0;
    // The run holds the map set and the pixel plan made from its tables
    // once, before the rows. The rows get the run as their context; the
    // record's privateData holds the map set while they run.
    ThresholdRun* run = ThresholdRunCreate();
    if (!run) return 0;
    ChannelMapSet* set = &run->set;
    BuildThresholdMaps(set, record->dataType, params);
    ThresholdRunPrepare(run, record->dataType, PIXEL_KERNEL_AUTO);

    void* saved = record->privateData;
    record->privateData = set;
    int32_t result = ProcessRowsWith(record, ThresholdRunRowProc, 0, run);
    record->privateData = saved;

    MemoryBlockFree(run);
    return result;
}
