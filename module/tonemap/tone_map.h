// One channel map: a piecewise-linear curve of up to 13 points with input
// stretch, contrast, offset, invert, posterize and threshold settings, and
// the 256-entry lookup table built from them.
//
// A ToneMap is a plain record without pointers, copied whole by value. None
// of these operations can fail; the settings' ranges are the caller's to keep.
#pragma once

#include <stdint.h>

#define TONEMAP_MAX_POINTS 13

struct ToneMapPoint {
    int32_t x;  // input value, 0 to 255
    int32_t y;  // output for it, 0 to 255
};

struct ToneMap {
    int32_t flipped;       // nonzero: points and offset are held mirrored
    int32_t levels;        // posterize level count; 256 or more: none
    int32_t invert;        // nonzero: every curve output v is stored as 255 - v
    int32_t threshold;     // percent; 0: no threshold step
    int32_t pointCount;    // points in use, 1 to 13
    int32_t contrast;      // percent, -100 to 100; 0: none
    int32_t offset;        // percent of 255 subtracted from every output
    int32_t inputStretch;  // 1: an 11-point curve's inputs fill 0 to 255
    ToneMapPoint points[TONEMAP_MAX_POINTS];
    unsigned char table[256];
};

// Puts 'count' points (1 to 13) evenly on the diagonal, stores 'flipped'
// when it is 0 or more (a negative value leaves the field as it is), returns
// every other setting to neutral and builds the table (the identity).
void ToneMapReset(ToneMap* map, int count, int flipped);

// Recomputes the table from the map's fields. Leaves points and offset in
// their stored form, flipped or not.
void ToneMapBuild(ToneMap* map);

// Mirrors the points (255 - x, 255 - y, in reverse order) and negates the
// offset. Two flips restore the map exactly.
void ToneMapFlip(ToneMap* map);

// The cut-off of a threshold in percent: table values below it become 0 and
// values equal to it or above become 255. Computed in 64 bits so that every
// 32-bit threshold gives its exact cut: above 100 the cut lies above 255
// (every value 0), below 0 it lies below 0 (every value 255).
int64_t ToneMapThresholdCut(int32_t threshold);
