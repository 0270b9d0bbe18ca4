// Walking the working rectangle row by row.
#include "effect/row_driver.h"

static const unsigned long kLineRead = 0;
static const unsigned long kLineWrite = 1;

int32_t ReportProgress(EffectRecord* record, int32_t done, int32_t total, int32_t flag) {
    if (!record || !record->progressProc) return 0;
    const ProgressRange* range = record->progressRange;
    if (!range) return record->progressProc(done, total, flag);
    // Product first, then the truncating division; worked in 64 bits so that
    // a wide range over many rows cannot overflow.
    int64_t span = (int64_t)range->rangeEnd - range->rangeStart;
    int64_t position = range->rangeStart + (total != 0 ? span * done / total : 0);
    return record->progressProc((int32_t)position, range->rangeTotal, flag);
}

// The walk itself; each row's context is read from *context just before the call.
static int32_t WalkRows(EffectRecord* record, RowProc rowProc, int32_t sourceOnly, void* const* context) {
    if (!record || !rowProc) return 0;

    FRMTYPEINFO typeInfo(record->typeInfo);
    CFrame* srcFrame = record->srcFrame;
    CFrame* dstFrame = record->dstFrame;
    FRMDATATYPE dataType = record->dataType;
    unsigned char* altDstLine = record->altDstLine;
    const WorkRect rect = record->workRect;
    int32_t width = (int32_t)((int64_t)rect.right - rect.left + 1);
    int32_t height = (int32_t)((int64_t)rect.bottom - rect.top + 1);

    for (int64_t y = rect.top; y <= rect.bottom; ++y) {
        int32_t row = (int32_t)y;
        if (ReportProgress(record, (int32_t)(y - rect.top), height, 1)) return 0;

        int32_t srcCount = width;
        unsigned char* srcLine = srcFrame ? srcFrame->BuildLine(rect.left, row, kLineRead, &srcCount) : 0;
        if (srcCount <= 0 || !srcFrame) continue;

        int32_t dstCount = width;
        unsigned char* dstLine = altDstLine;
        if (!sourceOnly) {
            dstLine = dstFrame ? dstFrame->BuildLine(rect.left, row, kLineWrite, &dstCount) : 0;
            if (dstCount <= 0 || !dstFrame) continue;
        }

        // The callback may touch only the pixels that both lines hold.
        int32_t pixels = width;
        if (srcCount < pixels) pixels = srcCount;
        if (dstCount < pixels) pixels = dstCount;
        rowProc(rect.left, row, pixels, srcLine, dstLine, dataType, &typeInfo, *context);
    }
    return 1;
}

int32_t ProcessRows(EffectRecord* record, RowProc rowProc, int32_t sourceOnly) {
    return WalkRows(record, rowProc, sourceOnly, record ? &record->privateData : 0);
}

int32_t ProcessRowsWith(EffectRecord* record, RowProc rowProc, int32_t sourceOnly, void* context) {
    return WalkRows(record, rowProc, sourceOnly, &context);
}
