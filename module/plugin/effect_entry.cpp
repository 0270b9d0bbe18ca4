// The run phase's entry points and the capability query.
#include "effect/apply_threshold.h"
#include "records/fx_exports.h"
#include "plugin/threshold_params.h"
#include "support/memory_block.h"

// Query 1 reckons this much capacity per unit; registration records the
// module under the same effect number.
static const int32_t kCapacityPerUnit = 50;

FX_EXPORT int FX_CALL FXQuery(int kind, HostRecord* host, QueryRecord* out) {
    switch (kind) {
    case 0:
        if (out) out->answer = 1;
        return 1;
    case 1:
        if (!out) return 1;
        // The product is taken in 64 bits so that a large unit count cannot overflow. With 3 units
        // a capacity of 150 is enough and 149 is not; a null host also answers 0.
        if (host && (int64_t)host->capacity >= (int64_t)out->units * kCapacityPerUnit) {
            out->answer = 1;
            out->reserved1 = 0;
            out->reserved2 = 0;
        } else {
            // Here reserved1 and reserved2 keep whatever the caller put in them.
            out->answer = 0;
        }
        return 1;
    case 2:
        if (out) out->answer = 2;
        return 1;
    }
    return 0;
}

FX_EXPORT int FX_CALL FXBeginEffect(EffectRecord* record, const char* parameters) {
    if (!record) return 0;
    MemoryBlockFree(record->privateData);
    // Cleared before parsing, so that a failed parse leaves null, which FXApplyEffect refuses, and
    // not a pointer to the freed block.
    record->privateData = 0;
    ThresholdParams* params = ParseThresholdParams(parameters, 0);
    if (!params) return 0;
    record->privateData = params;
    return 1;
}

FX_EXPORT int FX_CALL FXApplyEffect(EffectRecord* record) {
    if (!record || !record->privateData) return 0;
    return ApplyThreshold(record, (ThresholdParams*)record->privateData);
}

FX_EXPORT int FX_CALL FXEndEffect(EffectRecord* record) {
    if (!record) return 1;
    MemoryBlockFree(record->privateData);
    // Without this, a second end or the next FXBeginEffect would free the same block again.
    record->privateData = 0;
    return 1;
}
