// The records that the host and the module share, at the bottom of the
// module: every other part of it may use them.
//
// The records belong to the host. Fields the module never touches are kept
// as reserved bytes, so that on a 32-bit target every documented field sits
// at its documented offset (checked below each group); on 64-bit targets the
// same fields keep their order with natural alignment.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "kelfrm40/frame_library.h"

#define FX_CALL __cdecl

// The host's progress callback: nonzero asks the module to stop.
typedef int32_t(FX_CALL* ProgressProc)(int32_t position, int32_t total, int32_t flag);

// The effect's five settings, kept in ParmsRecord::params and, in the run
// phase, EffectRecord::privateData. Levels are percentages as the sliders
// produce them; the record does not clamp them.
//
// The levels are stored in the order 1, 3, 2, 4. That is the record's
// documented 20-byte layout, which a host can see through ParmsRecord::params,
// so it stays; the parameter string, the panel and the choice of maps all
// count sliders 1 to 4, so every use names its field and nothing walks the
// record by position.
struct ThresholdParams {
    int32_t locked;  // 0: nonzero: moving one slider moves all four
    int32_t level1;  // 4: slider 1: grey, red or cyan
    int32_t level3;  // 8: slider 3: blue or yellow
    int32_t level2;  // 12: slider 2: green or magenta
    int32_t level4;  // 16: slider 4: black
};

#define THRESHOLD_DEFAULT_LOCKED 1
#define THRESHOLD_DEFAULT_LEVEL 50

// Scales reported positions into the host's own range.
struct ProgressRange {
    int32_t rangeStart;
    int32_t rangeEnd;
    int32_t rangeTotal;
};

// The working rectangle; right and bottom are inclusive.
struct WorkRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Given to FXBeginEffect, FXApplyEffect and FXEndEffect.
struct EffectRecord {
    int32_t hostReserved0;
    ProgressProc progressProc;     // 4
    ProgressRange* progressRange;  // 8: or null
    unsigned char hostReserved12[20];
    FRMTYPEINFO typeInfo;  // 32 to 75
    unsigned char hostReserved76[44];
    CFrame* srcFrame;  // 120
    CFrame* dstFrame;  // 124
    unsigned char hostReserved128[12];
    FRMDATATYPE dataType;  // 140
    unsigned char hostReserved144[16];
    unsigned char* altDstLine;  // 160
    unsigned char hostReserved164[4];
    WorkRect workRect;  // 168 to 183
    void* privateData;  // 184: owned by the module
};

// Given to FXBeginParms, FXGetParms and FXEndParms; kept during the settings phase.
struct ParmsRecord {
    int32_t hostReserved0;
    HWND parentWindow;  // 4
    unsigned char hostReserved8[100];
    FRMDATATYPE dataType;  // 108
    unsigned char hostReserved112[4];
    ThresholdParams* params;  // 116: owned by the module
    unsigned char hostReserved120[4];
    char fontFace[32];  // 124 to 155: zero-terminated
    uint16_t fontSize;  // 156: points
    unsigned char hostReserved158[2];
};

// The host record that FXQuery reads for kind 1.
struct HostRecord {
    unsigned char hostReserved0[132];
    int32_t capacity;  // 132
};

// Filled by FXQuery.
struct QueryRecord {
    int32_t answer;  // 0
    uint16_t units;  // 4
    unsigned char hostReserved6[2];
    int32_t reserved1;  // 8
    int32_t reserved2;  // 12
};

#define FX_ASSERT_OFFSET(type, field, offset)                                                                          \
    static_assert(sizeof(void*) != 4 || offsetof(type, field) == (offset), #type "." #field " sits at " #offset)
FX_ASSERT_OFFSET(EffectRecord, progressProc, 4);
FX_ASSERT_OFFSET(EffectRecord, progressRange, 8);
FX_ASSERT_OFFSET(EffectRecord, typeInfo, 32);
FX_ASSERT_OFFSET(EffectRecord, srcFrame, 120);
FX_ASSERT_OFFSET(EffectRecord, dstFrame, 124);
FX_ASSERT_OFFSET(EffectRecord, dataType, 140);
FX_ASSERT_OFFSET(EffectRecord, altDstLine, 160);
FX_ASSERT_OFFSET(EffectRecord, workRect, 168);
FX_ASSERT_OFFSET(EffectRecord, privateData, 184);
FX_ASSERT_OFFSET(ParmsRecord, parentWindow, 4);
FX_ASSERT_OFFSET(ParmsRecord, dataType, 108);
FX_ASSERT_OFFSET(ParmsRecord, params, 116);
FX_ASSERT_OFFSET(ParmsRecord, fontFace, 124);
FX_ASSERT_OFFSET(ParmsRecord, fontSize, 156);
FX_ASSERT_OFFSET(HostRecord, capacity, 132);
FX_ASSERT_OFFSET(QueryRecord, answer, 0);
FX_ASSERT_OFFSET(QueryRecord, units, 4);
FX_ASSERT_OFFSET(QueryRecord, reserved1, 8);
FX_ASSERT_OFFSET(QueryRecord, reserved2, 12);
FX_ASSERT_OFFSET(ProgressRange, rangeStart, 0);
FX_ASSERT_OFFSET(ProgressRange, rangeEnd, 4);
FX_ASSERT_OFFSET(ProgressRange, rangeTotal, 8);
FX_ASSERT_OFFSET(ThresholdParams, locked, 0);
FX_ASSERT_OFFSET(ThresholdParams, level1, 4);
FX_ASSERT_OFFSET(ThresholdParams, level3, 8);
FX_ASSERT_OFFSET(ThresholdParams, level2, 12);
FX_ASSERT_OFFSET(ThresholdParams, level4, 16);
static_assert(sizeof(ThresholdParams) == 20, "ThresholdParams is 20 bytes");
static_assert(sizeof(FRMDATATYPE) == 4, "FRMDATATYPE is 32 bits");
