// The effect record and the progress callback.
#include "host_records.h"

#include "stop_request.h"

namespace fxhost {

namespace {

// Runs the module over a rectangle of two frames: RunEffect and RunEffectOnRows work out the
// rectangle, and RunEffectOnRect fills the record and makes the three calls. While they last,
// currentRun leads OnProgress to the caller's context; being thread-local, it keeps bands on
// different threads apart.
thread_local RunContext* currentRun = nullptr;

int32_t FX_CALL OnProgress(int32_t position, int32_t /*total*/, int32_t /*flag*/) {
    RunContext* run = currentRun;
    // Tested before the null check, so a run without a context can be stopped too.
    if (StopRequested()) return 1;
    if (run == nullptr) return 0;
    // position counts from the run's first row: with top 100 and stopAtRow 130, the run stops at
    // position 30.
    if (run->stopAtRow >= 0 && run->top + position >= run->stopAtRow) return 1;
    // The bar takes steps, not totals: reports of 10 and then 25 advance it by 10 and 15.
    if (run->progress != nullptr && position > run->lastPosition) run->progress->Advance(position - run->lastPosition);
    run->lastPosition = position;
    return 0;
}

}  // namespace

int RunEffect(const EffectModule& module, const std::string& params, kelfrm::Frame& source, kelfrm::Frame& destination,
              RunContext* context) {
    return RunEffectOnRows(module, params, source, destination, 0, source.Height(), context);
}

int RunEffectOnRows(const EffectModule& module, const std::string& params, kelfrm::Frame& source,
                    kelfrm::Frame& destination, int top, int rows, RunContext* context) {
    // The bounds are inclusive: top 10 with 5 rows covers rows 10 to 14.
    return RunEffectOnRect(module, params, source, destination, WorkRect{0, top, source.Width() - 1, top + rows - 1},
                           context);
}

int RunEffectOnRect(const EffectModule& module, const std::string& params, kelfrm::Frame& source,
                    kelfrm::Frame& destination, const WorkRect& rect, RunContext* context) {
    EffectRecord record{};
    record.progressProc = OnProgress;
    record.progressRange = nullptr;
    FrameSetTypeInfo(&record.typeInfo, source.Type(), nullptr);
    record.srcFrame = &source;
    record.dstFrame = &destination;
    record.dataType = source.Type();
    record.workRect = rect;
    record.privateData = nullptr;
    currentRun = context;
    int result = 0;
    if (module.beginEffect(&record, params.c_str())) result = module.applyEffect(&record);
    // Called even when FXBeginEffect refused; result is then still 0.
    module.endEffect(&record);
    // The context belongs to the caller and may not outlive this call.
    currentRun = nullptr;
    return result;
}

}  // namespace fxhost
