// Threshold parameters and their parameter string.
//
// Every function here returns a pointer on success and null on failure;
// nothing is logged and nothing is shown to the user.
#pragma once

#include "records/fx_records.h"

// Fills 'record' from 'text', or a new record (a memory block) when 'record'
// is null. A null text gives the defaults (locked, every level 50); otherwise
// the tokens "locked level1 level2 level3 level4" are read and a missing
// token gives 0. Returns the record, or null when a new one cannot be
// allocated.
ThresholdParams* ParseThresholdParams(const char* text, ThresholdParams* record);

// Formats 'record' as "locked level1 level2 level3 level4" through string
// resource 102. Returns a new memory block of 128 bytes that the caller owns
// (at most 127 characters), or null when the record is null, the resource
// cannot be loaded or the block cannot be allocated.
char* FormatThresholdParams(const ThresholdParams* record);
