// The row driver: walks the working rectangle of the host's frames from top
// to bottom, reporting progress before each row and handing the source and
// destination lines to a per-row callback.
//
// Results are 1 when every row was offered and 0 when the host stopped the
// run or there is no callback.
#pragma once

#include <stdint.h>

#include "records/fx_records.h"

// Does the effect's work on one row. 'width' pixels of the frame's layout
// (by dataType) may be read from srcLine and written to dstLine. The result
// is ignored.
typedef int32_t (*RowProc)(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                           FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData);

// Offers every row of record->workRect (inclusive) to 'rowProc', with
// record->privateData (read afresh for each row) as its context, after a
// progress report that may stop the run. A row that either frame cannot
// provide (count 0) is skipped without a callback. When a frame provides
// fewer pixels than the rectangle's width, the callback is given only the
// pixels both lines hold. With 'sourceOnly' no destination line is fetched
// and every row's destination is record->altDstLine.
// Returns 1 when every row was offered (also for an empty rectangle), 0 when
// the host stopped the run or 'rowProc' is null (then nothing is touched).
int32_t ProcessRows(EffectRecord* record, RowProc rowProc, int32_t sourceOnly);

// ProcessRows with the callback's context given here instead of read from
// record->privateData: every row's callback gets 'context'.
int32_t ProcessRowsWith(EffectRecord* record, RowProc rowProc, int32_t sourceOnly, void* context);

// Calls the host's progress callback with 'done' of 'total', scaled into the
// record's ProgressRange when there is one. Returns the callback's result:
// nonzero asks to stop. A record without a callback never stops (0).
int32_t ReportProgress(EffectRecord* record, int32_t done, int32_t total, int32_t flag);
