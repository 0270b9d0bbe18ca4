// The host's side of the run phase: the effect record filled as a host
// editor fills it, the progress callback, and the module's three run calls
// (FXBeginEffect, FXApplyEffect, FXEndEffect) over two frames.
#pragma once

#include <string>

#include "effect_module.h"
#include "kelfrm40/frame.h"
#include "progress.h"

namespace fxhost {

// What the progress callback knows of a run: it has no argument of its own
// to carry it, so the run on each thread is found through a thread-local.
struct RunContext {
    ProgressBar* progress = nullptr;  // advanced as rows are done; may be null
    int stopAtRow = -1;               // ask the module to stop at this row; -1: never
    int lastPosition = 0;             // the last row the module reported
    int top = 0;                      // the image row of the run's first row
};

// Runs the module over the whole of 'source' into 'destination' with the
// parameter string 'params'. Returns the module's result: 1 when the run
// completed, 0 when it failed or was stopped (by Ctrl-C or context->stopAtRow).
int RunEffect(const EffectModule& module, const std::string& params, kelfrm::Frame& source, kelfrm::Frame& destination,
              RunContext* context);

// The same over rows top..top+rows-1 only (the module's working rectangle):
// one band of an image run on several threads at once.
int RunEffectOnRows(const EffectModule& module, const std::string& params, kelfrm::Frame& source,
                    kelfrm::Frame& destination, int top, int rows, RunContext* context);

// The same over 'rect' only (inclusive bounds): a band's share of a region.
int RunEffectOnRect(const EffectModule& module, const std::string& params, kelfrm::Frame& source,
                    kelfrm::Frame& destination, const WorkRect& rect, RunContext* context);

}  // namespace fxhost
