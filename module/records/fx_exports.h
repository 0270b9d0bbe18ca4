// The effect module's binary interface: the nine exported entry points over
// the host's records (records/fx_records.h).
//
// Every entry point returns nonzero (usually 1) on success and 0 on failure,
// except FXGetParms (a string or null), DlgProc (a dialog result) and
// DllRegisterServer (always 0).
#pragma once

#include <windows.h>

#include "records/fx_records.h"

#ifdef _WIN32
#define FX_EXPORT extern "C"
#else
#define FX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Capability query: 1 for kinds 0, 1 and 2, 0 (out untouched) for any other.
FX_EXPORT int FX_CALL FXQuery(int kind, HostRecord* host, QueryRecord* out);

// Run phase: begin with a parameter string (null: defaults), apply any number
// of times, end. FXApplyEffect returns 1 when every row was processed and 0
// when the host stopped the run or the work could not start.
FX_EXPORT int FX_CALL FXBeginEffect(EffectRecord* record, const char* parameters);
FX_EXPORT int FX_CALL FXApplyEffect(EffectRecord* record);
FX_EXPORT int FX_CALL FXEndEffect(EffectRecord* record);

// Settings phase: show the panel inside the host's window, read back the
// parameter string (owned by the host; null when there is none), close it.
FX_EXPORT int FX_CALL FXBeginParms(ParmsRecord* record, const char* parameters);
FX_EXPORT char* FX_CALL FXGetParms(ParmsRecord* record);
FX_EXPORT int FX_CALL FXEndParms(ParmsRecord* record);

// The settings panel's dialog procedure.
FX_EXPORT INT_PTR CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Enters the module in the host's effect list in the registry; returns 0.
FX_EXPORT int FX_CALL DllRegisterServer(void);
