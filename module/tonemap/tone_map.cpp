// The tone map's table build: curve walk, posterize, threshold.
#include "tonemap/tone_map.h"

#include <string.h>

// Rounds halves away from zero.
static int32_t RoundAway(double v) { return (int32_t)(v >= 0.0 ? v + 0.5 : v - 0.5); }

// Contrast about the middle grey; a negative factor means "not applied".
static int32_t ApplyFactor(int32_t u, double factor) { return RoundAway((u - 128) * factor) + 128; }

// Point counts outside 1 to 13 are the caller's fault; keep the walk inside the array.
static int32_t UsablePointCount(int32_t count) {
    if (count < 1) return 1;
    if (count > TONEMAP_MAX_POINTS) return TONEMAP_MAX_POINTS;
    return count;
}

void ToneMapReset(ToneMap* map, int count, int flipped) {
    if (!map) return;
    count = UsablePointCount(count);
    double step = count > 1 ? 255.0 / (count - 1) : 0.0;
    for (int i = 0; i < TONEMAP_MAX_POINTS; ++i) {
        int32_t v = i < count ? RoundAway(i * step) : 0;
        map->points[i].x = v;
        map->points[i].y = v;
    }
    map->pointCount = count;
    if (flipped >= 0) map->flipped = flipped;
    map->inputStretch = 0;
    map->contrast = 0;
    map->offset = 0;
    map->threshold = 0;
    map->invert = 0;
    map->levels = 256;
    ToneMapBuild(map);
}

void ToneMapFlip(ToneMap* map) {
    if (!map) return;
    int32_t count = UsablePointCount(map->pointCount);
    for (int32_t i = 0; i < count; ++i) {
        map->points[i].x = 255 - map->points[i].x;
        map->points[i].y = 255 - map->points[i].y;
    }
    for (int32_t k = 0; k < count / 2; ++k) {
        ToneMapPoint held = map->points[k];
        map->points[k] = map->points[count - 1 - k];
        map->points[count - 1 - k] = held;
    }
    // Negated by wrap-around: INT_MIN stays itself instead of overflowing.
    map->offset = (int32_t)(0u - (uint32_t)map->offset);
}

int64_t ToneMapThresholdCut(int32_t threshold) { return ((int64_t)threshold * 255 + 50) / 100; }

// The offset's percentage of 255, rounded half away from zero, with its sign.
// Worked in 64 bits and held to +-1024, beyond which every output is clamped
// the same way, so that no offset overflows.
static int32_t OffsetAmount(int32_t offset) {
    int64_t amount = 0;
    if (offset > 0) amount = ((int64_t)offset * 255 + 50) / 100;
    if (offset < 0) amount = (50 - (int64_t)offset * 255) / -100;
    if (amount > 1024) amount = 1024;
    if (amount < -1024) amount = -1024;
    return (int32_t)amount;
}

// Fills the table segment by segment along the curve, flat before the first
// point and after the last.
static void WalkCurve(ToneMap* map, int32_t offsetAmount, double outFactor, double inFactor) {
    int32_t count = UsablePointCount(map->pointCount);

    int stretch = 0;
    int32_t lo = 0, span = 0;
    if (map->inputStretch == 1 && count == 11) {
        lo = map->points[0].x;
        int32_t hi = map->points[0].x;
        for (int32_t i = 1; i < count; ++i) {
            if (map->points[i].x < lo) lo = map->points[i].x;
            if (map->points[i].x > hi) hi = map->points[i].x;
        }
        stretch = lo > 0 || hi < 255;
        span = hi - lo;
    }

    int32_t px = 0;
    int32_t py = map->points[0].y;
    if (outFactor >= 0.0) py = ApplyFactor(py, outFactor);
    for (int32_t i = 0; i <= count; ++i) {
        int32_t x, y;
        if (i == count) {
            x = 255;
            y = map->points[count - 1].y;
        } else {
            x = map->points[i].x;
            y = map->points[i].y;
            // All eleven inputs at one x: no span to stretch over, so they all go to 0.
            if (stretch) x = span != 0 ? ((x - lo) * 255 + span / 2) / span : 0;
            if (inFactor >= 0.0) x = ApplyFactor(x, inFactor);
        }
        if (outFactor >= 0.0) y = ApplyFactor(y, outFactor);
        if (x != px) {
            int32_t slope = ((y - py) * 256) / (x - px);
            for (int32_t j = px; j <= x; ++j) {
                if (j < 0 || j > 255) continue;  // points outside 0 to 255 reach no entry
                int32_t v = (slope * (j - px) + 128) / 256 - offsetAmount + py;
                if (v > 255) v = 255;
                if (v <= 0) v = 0;
                map->table[j] = (unsigned char)(map->invert ? 255 - v : v);
            }
        }
        px = x;
        py = y;
    }
}

// Cuts the entries into 'levels' bands, each taking one entry's value.
static void Posterize(ToneMap* map) {
    int32_t levels = map->levels;
    if (levels <= 1) {
        memset(map->table, map->table[128], sizeof map->table);
        return;
    }
    unsigned char before[256];
    memcpy(before, map->table, sizeof before);
    int32_t bandStart = 0;
    for (int32_t k = 0; k < levels; ++k) {
        int32_t bandEnd = k + 1 < levels ? RoundAway((k + 1) * 256.0 / levels) : 256;
        int32_t source = RoundAway(k * 256.0 / (levels - 1));
        if (source > 255) source = 255;
        for (int32_t j = bandStart; j < bandEnd && j < 256; ++j) map->table[j] = before[source];
        bandStart = bandEnd;
    }
}

void ToneMapBuild(ToneMap* map) {
    if (!map) return;
    if (map->flipped) ToneMapFlip(map);

    int32_t offsetAmount = OffsetAmount(map->offset);
    double outFactor = -1.0, inFactor = -1.0;
    if (map->contrast < 0) outFactor = (map->contrast + 100.0) * 0.01;
    if (map->contrast > 0) inFactor = (100.0 - map->contrast) * 0.01;

    WalkCurve(map, offsetAmount, outFactor, inFactor);
    if (map->levels < 256) Posterize(map);

    if (map->threshold != 0) {
        // A value equal to the cut-off lies on the bright side: it becomes 255.
        int64_t cut = ToneMapThresholdCut(map->threshold);
        for (int j = 0; j < 256; ++j) map->table[j] = map->table[j] < cut ? 0 : 255;
    }

    if (map->flipped) ToneMapFlip(map);
}
