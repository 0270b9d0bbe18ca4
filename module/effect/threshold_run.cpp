// A run's map set and pixel plan, and its row callback.
#include "effect/threshold_run.h"

#include "effect/threshold.h"
#include "support/memory_block.h"

ThresholdRun* ThresholdRunCreate(void) {
    ThresholdRun* run = (ThresholdRun*)MemoryBlockAlloc(sizeof(ThresholdRun));
    if (!run) return 0;
    ChannelMapSetCreate(&run->set);
    // Until ThresholdRunPrepare succeeds, this 0 sends rows through ThresholdRowProc, so the plan
    // is not read before it is made.
    run->prepared = 0;
    run->dataType = FRM_DATATYPE_GREY;
    return run;
}

int32_t ThresholdRunPrepare(ThresholdRun* run, FRMDATATYPE dataType, int32_t kernel) {
    if (!run) return 0;
    // Cleared first because a failed PixelPlanBuild leaves the old plan in place, which may no
    // longer match the maps.
    run->prepared = 0;
    if (dataType < 0 || !PixelPlanBuild(&run->plan, &run->set, dataType, kernel)) return 0;
    run->prepared = 1;
    run->dataType = dataType;
    return 1;
}

int32_t ThresholdRunRowProc(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                            FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData) {
    ThresholdRun* run = (ThresholdRun*)privateData;
    if (!run || dataType < 0 || width <= 0 || !srcLine || !dstLine) return 0;
    if (!run->prepared || dataType != run->dataType) {
        // ThresholdRowProc takes its privateData as a ChannelMapSet, so it gets the run's set and
        // not the run itself.
        return ThresholdRowProc(left, row, width, srcLine, dstLine, dataType, typeInfo, &run->set);
    }
    PixelPlanRun(&run->plan, srcLine, dstLine, width);
    return 0;
}
