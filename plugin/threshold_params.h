// Threshold parameters and their parameter string.
//
// Every function here returns a pointer on success and null on failure;
// nothing is logged and nothing is shown to the user.
#pragma once

#include <stdint.h>

// The effect's five settings, in their stored order. Levels are percentages
// as the sliders produce them; the record does not clamp them.
struct ThresholdParams {
    int32_t locked;  // nonzero: moving one slider moves all four
    int32_t level1;  // slider 1: grey, red or cyan
    int32_t level3;  // slider 3: blue or yellow
    int32_t level2;  // slider 2: green or magenta
    int32_t level4;  // slider 4: black
};

#define THRESHOLD_DEFAULT_LOCKED 1
#define THRESHOLD_DEFAULT_LEVEL 50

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
