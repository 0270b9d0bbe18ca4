// The run phase over pixels held in memory: what the preview shows is the
// module's own result, made with FXBeginEffect, FXApplyEffect, FXEndEffect.
#pragma once

#include <string>

#include "effect_module.h"
#include "kelfrm40/memory_frame.h"
#include "view_image.h"

namespace preview {

// Runs the effect of 'module' with the parameter string over 'source' into
// 'result' (same size and type). False when the module refuses to begin or
// does not process every row; 'result' then holds what it wrote.
bool RunOnPixels(const fxhost::EffectModule& module, const std::string& params, const Pixels& source, Pixels* result);

// The same over frames the caller keeps, so that a run repeated over one
// view makes no new frames: 'source' and 'result' lend their bytes (each
// exactly the frames' size) to the frames for the run and get them back.
bool RunOnFrames(const fxhost::EffectModule& module, const std::string& params, kelfrm::MemoryFrame& in,
                 kelfrm::MemoryFrame& out, Pixels* source, Pixels* result);

}  // namespace preview
