// What a run reports about each page: the levels used, their cut-offs and
// what share of the pixels became 255, as one line of text or of JSON.
//
//   {"file":"scan.tif","page":1,"type":"grey","width":2480,"height":3508,
//    "method":"triangle","channels":[{"channel":"grey","level":38,
//    "cutoff":160,"share":0.9312}],"params":"1 38 38 38 38"}
//
// "method" is null when the levels were given rather than chosen; a
// channel's "cutoff" is null for a level that copies the channel (101), and
// "fallback" appears only when the method had no answer for the channel,
// saying why and what was used instead. The parameter string given back
// with --params makes the same output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kelfrm40/frame.h"
#include "threshold_methods.h"

namespace fxhost {

struct ChannelReport {
    std::string channel;        // "grey", "red", ... "black"
    int level = 50;             // the parameter string's level for the channel
    std::optional<int> cutOff;  // first value that becomes 255 (0: all, 256: none); empty: copied
    double share = -1;          // of the pixels worked on, the share that became 255; -1: not counted
    std::string fallback;       // why the method's own answer was not used; "" when it was
};

struct PageReport {
    std::string file;  // as given on the command line
    int page = 1;      // 1 for the first
    FRMDATATYPE dataType = FRM_DATATYPE_GREY;
    int width = 0, height = 0;
    std::optional<ThresholdMethod> method;  // the --auto method; empty when the levels were given
    std::vector<ChannelReport> channels;
    std::string params;
};

// "grey", or the name of level 0 to 3 of an RGB or CMYK image.
const char* ChannelName(FRMDATATYPE dataType, int level);

// The channels of an image of 'dataType' under 'params' (five integers, as
// CheckParamString accepts): each one's level and cut-off, no shares.
std::vector<ChannelReport> ChannelsForParams(FRMDATATYPE dataType, const std::string& params);

// The page as one JSON object on one line, without a line end.
std::string ReportJson(const PageReport& report);

}  // namespace fxhost
