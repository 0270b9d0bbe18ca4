// The demo's test charts, generated in code: a grey gradient, RGB colour
// ramps and CMYK ink ramps.
#pragma once

#include <string>

#include "image_file.h"

namespace fxhost {

struct Chart {
    const char* name;   // "grey", "rgb", "cmyk"
    const char* title;  // what the chart shows, for the demo's report
    FRMDATATYPE dataType;
    int width, height;
};

// The charts this build can write: all three, or grey and RGB where only
// PNM is available (PNM cannot hold CMYK).
const Chart* Charts(int* count);

// The chart's pixel value of 'sample' (frame order) at x, y.
unsigned char ChartSample(const Chart& chart, int x, int y, int sample);

// Writes 'chart' to 'path' as 'format'. False with 'problem' set on failure.
bool WriteChart(const Chart& chart, const std::string& path, const images::Format& format, images::Problem* problem);

}  // namespace fxhost
