// A run of the module over two memory frames.
#include "frame_run.h"

#include "kelfrm40/memory_frame.h"

namespace preview {

namespace {

// Wraps pixel buffers in memory frames and takes the module through begin, apply and end on them.
// RunOnPixels builds two frames for each call and copies the source in, while RunOnFrames borrows
// the caller's buffers by swapping. Both hand over to Run, which fills a fresh EffectRecord and
// passes that same record to all three steps.
int32_t FX_CALL KeepGoing(int32_t, int32_t, int32_t) { return 0; }

// Runs the module from 'in' into 'out'.
bool Run(const fxhost::EffectModule& module, const std::string& params, kelfrm::MemoryFrame& in,
         kelfrm::MemoryFrame& out) {
    const FRMDATATYPE type = in.Type();
    EffectRecord record{};
    record.progressProc = KeepGoing;
    FrameSetTypeInfo(&record.typeInfo, type, nullptr);
    record.srcFrame = &in;
    record.dstFrame = &out;
    record.dataType = type;
    // The rectangle's last column and row are inclusive: a 100 by 50 frame gives 0, 0, 99, 49.
    record.workRect = WorkRect{0, 0, in.Width() - 1, in.Height() - 1};
    int done = 0;
    if (module.beginEffect(&record, params.c_str())) done = module.applyEffect(&record);
    // Reached also when beginEffect refuses, so every begin is paired with an end.
    module.endEffect(&record);
    return done != 0;
}

}  // namespace

bool RunOnPixels(const fxhost::EffectModule& module, const std::string& params, const Pixels& source, Pixels* result) {
    kelfrm::MemoryFrame in(source.width, source.height, source.dataType);
    kelfrm::MemoryFrame out(source.width, source.height, source.dataType);
    in.Bytes() = source.bytes;
    const bool done = Run(module, params, in, out);
    result->width = source.width;
    result->height = source.height;
    result->dataType = source.dataType;
    result->bytes.swap(out.Bytes());
    return done;
}

bool RunOnFrames(const fxhost::EffectModule& module, const std::string& params, kelfrm::MemoryFrame& in,
                 kelfrm::MemoryFrame& out, Pixels* source, Pixels* result) {
    // Checked before any swap, because a buffer of another size would no longer match the width
    // and height its frame was made with.
    if (source->bytes.size() != in.Bytes().size() || result->bytes.size() != out.Bytes().size()) return false;
    in.Bytes().swap(source->bytes);
    out.Bytes().swap(result->bytes);
    const bool done = Run(module, params, in, out);
    // Undoes the swaps whatever the run returned; until here the caller's Pixels hold the frames'
    // own buffers.
    in.Bytes().swap(source->bytes);
    out.Bytes().swap(result->bytes);
    return done;
}

}  // namespace preview
