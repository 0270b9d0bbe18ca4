// The threshold's levels and maps per data type, and the plain per-byte
// pixel mapping.
#include "effect/threshold.h"

int32_t ThresholdForLevel(int32_t level) {
    // A level of 0 counts as level 1; INT_MIN would overflow 101 - level,
    // so the difference is taken in 64 bits and held to 32.
    int64_t threshold = level == 0 ? 100 : 101 - (int64_t)level;
    if (threshold > INT32_MAX) threshold = INT32_MAX;
    return (int32_t)threshold;
}

// Sets one map's threshold from a level and rebuilds its table, whose cut
// rule (ToneMapThresholdCut) is the one place that decides a value's fate.
static void SetChannelLevel(ChannelMapSet* set, uint16_t id, int32_t level) {
    ToneMap* map = ChannelMapSetSelect(set, id, 0);
    if (!map) return;
    map->threshold = ThresholdForLevel(level);
    ToneMapBuild(map);
}

int32_t BuildThresholdMaps(ChannelMapSet* set, FRMDATATYPE dataType, const ThresholdParams* params) {
    if (!set || !params) return 0;
    switch (dataType) {
    case FRM_DATATYPE_GREY:
    case FRM_DATATYPE_GREY_ALT: SetChannelLevel(set, MAP_BLACK, params->level1); break;
    case FRM_DATATYPE_RGB:
        SetChannelLevel(set, MAP_RED, params->level1);
        SetChannelLevel(set, MAP_GREEN, params->level2);
        SetChannelLevel(set, MAP_BLUE, params->level3);
        break;
    case FRM_DATATYPE_CMYK:
        SetChannelLevel(set, MAP_CYAN, params->level1);
        SetChannelLevel(set, MAP_MAGENTA, params->level2);
        SetChannelLevel(set, MAP_YELLOW, params->level3);
        SetChannelLevel(set, MAP_BLACK, params->level4);
        break;
    default: break;  // any other type has no maps
    }
    return 1;
}

static const unsigned char* MapTable(const ChannelMapSet* set, uint16_t id) { return set->maps[id - MAP_MASTER].table; }

int32_t ThresholdRowProc(int32_t left, int32_t row, int32_t width, unsigned char* srcLine, unsigned char* dstLine,
                         FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData) {
    (void)left;
    (void)row;
    (void)typeInfo;
    const ChannelMapSet* set = (const ChannelMapSet*)privateData;
    if (dataType < 0 || width <= 0 || !set || !srcLine || !dstLine) return 0;

    const unsigned char* master = MapTable(set, MAP_MASTER);
    switch (dataType) {
    case FRM_DATATYPE_GREY:
    case FRM_DATATYPE_GREY_ALT: {
        const unsigned char* black = MapTable(set, MAP_BLACK);
        for (int32_t i = 0; i < width; ++i) dstLine[i] = black[255 - master[255 - srcLine[i]]];
        break;
    }
    case FRM_DATATYPE_RGB: {
        const unsigned char* blue = MapTable(set, MAP_BLUE);
        const unsigned char* green = MapTable(set, MAP_GREEN);
        const unsigned char* red = MapTable(set, MAP_RED);
        for (int32_t i = 0; i < width; ++i) {
            const unsigned char* s = srcLine + 3 * i;
            unsigned char* d = dstLine + 3 * i;
            d[0] = blue[255 - master[255 - s[0]]];
            d[1] = green[255 - master[255 - s[1]]];
            d[2] = red[255 - master[255 - s[2]]];
        }
        break;
    }
    case FRM_DATATYPE_CMYK: {
        const unsigned char* cyan = MapTable(set, MAP_CYAN);
        const unsigned char* magenta = MapTable(set, MAP_MAGENTA);
        const unsigned char* yellow = MapTable(set, MAP_YELLOW);
        const unsigned char* black = MapTable(set, MAP_BLACK);
        for (int32_t i = 0; i < width; ++i) {
            const unsigned char* s = srcLine + 4 * i;
            unsigned char* d = dstLine + 4 * i;
            d[0] = cyan[master[s[0]]];
            d[1] = magenta[master[s[1]]];
            d[2] = yellow[master[s[2]]];
            d[3] = black[master[s[3]]];
        }
        break;
    }
    default: break;  // any other type is left unwritten
    }
    return 0;
}
