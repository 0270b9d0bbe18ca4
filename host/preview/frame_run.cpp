// A run of the module over two memory frames.
#include "frame_run.h"

#include "kelfrm40/memory_frame.h"

namespace preview {

namespace {

int32_t FX_CALL KeepGoing(int32_t, int32_t, int32_t) { return 0; }

}  // namespace

bool RunOnPixels(const fxhost::EffectModule& module, const std::string& params, const Pixels& source, Pixels* result) {
    const FRMDATATYPE type = source.dataType;
    kelfrm::MemoryFrame in(source.width, source.height, type);
    kelfrm::MemoryFrame out(source.width, source.height, type);
    in.Bytes() = source.bytes;
    EffectRecord record{};
    record.progressProc = KeepGoing;
    FrameSetTypeInfo(&record.typeInfo, type, nullptr);
    record.srcFrame = &in;
    record.dstFrame = &out;
    record.dataType = type;
    record.workRect = WorkRect{0, 0, source.width - 1, source.height - 1};
    int done = 0;
    if (module.beginEffect(&record, params.c_str())) done = module.applyEffect(&record);
    module.endEffect(&record);
    result->width = source.width;
    result->height = source.height;
    result->dataType = source.dataType;
    result->bytes.swap(out.Bytes());
    return done != 0;
}

}  // namespace preview
