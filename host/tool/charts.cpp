// Test charts: every value of every channel appears, so that a threshold
// shows as a sharp edge at each channel's cut-off.
#include "charts.h"

#include <vector>

#include "formats.h"

namespace fxhost {

namespace {

const Chart kCharts[] = {
    {"grey", "grey gradient, 0 to 255 left to right, finer steps below", FRM_DATATYPE_GREY, 256, 96},
    {"rgb", "RGB ramps: red left to right, green top to bottom, blue along the diagonal", FRM_DATATYPE_RGB, 256, 256},
    {"cmyk", "CMYK ramps: cyan left to right, magenta top to bottom, yellow diagonal, black in bands",
     FRM_DATATYPE_CMYK, 256, 256},
};

}  // namespace

const Chart* Charts(int* count) {
    *count = images::FindFormat("png").Available() ? 3 : 2;
    return kCharts;
}

unsigned char ChartSample(const Chart& chart, int x, int y, int sample) {
    switch (chart.dataType) {
    case FRM_DATATYPE_GREY:
        // Top two thirds a plain ramp; below it a ramp over a quarter of the
        // range, repeated, to show the cut-off's position closely.
        return static_cast<unsigned char>(y < 64 ? x : (x % 64) * 4 + (y - 64) / 8 % 4);
    case FRM_DATATYPE_RGB: {
        // Stored blue, green, red.
        int red = x, green = y, blue = (x + y) / 2;
        return static_cast<unsigned char>(sample == 0 ? blue : sample == 1 ? green : red);
    }
    default: {
        int ink[4] = {x, y, 255 - (x + y) / 2, (y / 64) * 85};
        return static_cast<unsigned char>(ink[sample]);
    }
    }
}

bool WriteChart(const Chart& chart, const std::string& path, const images::Format& format, images::Problem* problem) {
    images::ImageDesc desc;
    desc.width = chart.width;
    desc.height = chart.height;
    desc.dataType = chart.dataType;
    std::unique_ptr<images::ImageWriter> writer = images::CreateImage(path, format, desc, nullptr, problem);
    if (!writer) return false;
    const int samples = images::ColourSamples(chart.dataType);
    std::vector<unsigned char> row(static_cast<std::size_t>(chart.width) * samples);
    for (int y = 0; y < chart.height; ++y) {
        for (int x = 0; x < chart.width; ++x)
            for (int s = 0; s < samples; ++s)
                row[static_cast<std::size_t>(x) * samples + s] = ChartSample(chart, x, y, s);
        if (!writer->WriteRow(row.data())) {
            *problem = writer->Error();
            return false;
        }
    }
    if (!writer->Finish()) {
        *problem = writer->Error();
        return false;
    }
    return true;
}

}  // namespace fxhost
