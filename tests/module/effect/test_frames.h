// Frames and host records for driving the row driver in tests.
#pragma once

#include <cstring>
#include <set>
#include <vector>

#include "kelfrm40/memory_frame.h"
#include "records/fx_exports.h"

namespace fxtest {

// The data types the module handles, and some it does not (a host may pass
// any 32-bit value).
const FRMDATATYPE kDataTypes[] = {FRM_DATATYPE_GREY, FRM_DATATYPE_GREY_ALT, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK};
const FRMDATATYPE kUnlistedTypes[] = {FRMDATATYPE(2), FRMDATATYPE(5), FRMDATATYPE(-1), FRMDATATYPE(99)};

// A memory frame that refuses chosen rows (count 0) or provides fewer pixels
// than asked for, and remembers every BuildLine call.
class ScriptedFrame : public kelfrm::MemoryFrame {
public:
    struct Call {
        int x, y;
        unsigned long mode;
        int wanted;
    };

    using MemoryFrame::MemoryFrame;

    unsigned char* Line(int x, int y, unsigned long mode, int* count) override {
        calls.push_back({x, y, mode, *count});
        if (refused.count(y)) {
            *count = 0;
            return nullptr;
        }
        unsigned char* line = MemoryFrame::Line(x, y, mode, count);
        if (shortBy > 0 && *count > shortBy) *count -= shortBy;
        return line;
    }

    std::set<int> refused;
    int shortBy = 0;
    std::vector<Call> calls;
};

// The host's side of progress: records every call, stops at call 'stopAt'
// (counting from 0; -1 never).
struct ProgressLog {
    struct Call {
        int position, total, flag;
    };
    std::vector<Call> calls;
    int stopAt = -1;
};

inline ProgressLog*& CurrentProgress() {
    static ProgressLog* log = nullptr;
    return log;
}

inline int32_t FX_CALL RecordProgress(int32_t position, int32_t total, int32_t flag) {
    ProgressLog* log = CurrentProgress();
    int index = static_cast<int>(log->calls.size());
    log->calls.push_back({position, total, flag});
    return index == log->stopAt ? 1 : 0;
}

// An EffectRecord over two frames and a working rectangle, its reserved
// bytes filled with a pattern so that stray writes show.
inline EffectRecord MakeRecord(CFrame* src, CFrame* dst, FRMDATATYPE dataType, WorkRect rect, ProgressLog* log) {
    // The record is the host's block of bytes; the pattern goes over all of
    // them, the type information's bytes included.
    EffectRecord record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    CurrentProgress() = log;
    record.progressProc = RecordProgress;
    record.progressRange = nullptr;
    FrameSetTypeInfo(&record.typeInfo, dataType, nullptr);
    record.srcFrame = src;
    record.dstFrame = dst;
    record.dataType = dataType;
    record.altDstLine = nullptr;
    record.workRect = rect;
    record.privateData = nullptr;
    return record;
}

}  // namespace fxtest
