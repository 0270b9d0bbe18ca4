// The pixel kernels against the plain per-byte loop: for any line, width,
// data type, levels and master or channel curve, every kernel this
// processor runs (table, SSE2, AVX2, the automatic choice) gives exactly the
// bytes of ThresholdRowProc, into a separate line and in place, and writes
// nothing past the line.
//
// Input: a byte choosing the data type, four signed level bytes, a byte
// reshaping the master and the first channel map (contrast, posterize,
// invert, none), then the source line.
#include <cstring>

#include "effect/pixel_kernels.h"
#include "effect/threshold.h"
#include "fuzz/fuzz_check.h"
#include "plugin/threshold_params.h"
#include "tonemap/channel_map_set.h"
#include "tonemap/map_ids.h"

namespace {

constexpr size_t kGuard = 33;
constexpr unsigned char kSentinel = 0xC3;

int BytesPerPixel(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? 3 : dataType == FRM_DATATYPE_CMYK ? 4 : 1;
}

// Makes a curve that is not a step, so that compare kernels must give way.
void Reshape(ToneMap* map, uint8_t how) {
    switch (how & 3) {
    case 1: map->contrast = static_cast<int8_t>(how) % 101; break;
    case 2: map->levels = 2 + (how >> 2) % 300; break;
    case 3: map->invert = 1; break;
    default: return;
    }
    ToneMapBuild(map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    static const FRMDATATYPE kTypes[] = {FRM_DATATYPE_GREY, FRM_DATATYPE_GREY_ALT, FRMDATATYPE(2),  FRM_DATATYPE_RGB,
                                         FRM_DATATYPE_CMYK, FRMDATATYPE(7),        FRMDATATYPE(-1), FRM_DATATYPE_RGB};
    const FRMDATATYPE dataType = kTypes[data[0] & 7];
    ThresholdParams params{1, static_cast<int8_t>(data[1]), static_cast<int8_t>(data[3]), static_cast<int8_t>(data[2]),
                           static_cast<int8_t>(data[4])};
    const uint8_t shape = data[5];
    const unsigned char* src = data + 6;
    const int width = static_cast<int>((size - 6) / BytesPerPixel(dataType));
    const size_t bytes = static_cast<size_t>(width) * BytesPerPixel(dataType);

    ChannelMapSet set;
    FUZZ_CHECK(ChannelMapSetCreate(&set) == &set);
    FUZZ_CHECK(BuildThresholdMaps(&set, dataType, &params) == 1);
    if (data[0] & 8) Reshape(ChannelMapSetSelect(&set, MAP_MASTER, 0), shape);
    if (data[0] & 16)
        Reshape(ChannelMapSetSelect(&set, dataType == FRM_DATATYPE_CMYK ? MAP_CYAN : MAP_RED, 0), shape >> 1);

    std::vector<unsigned char> line(src, src + bytes);
    std::vector<unsigned char> expected(bytes + kGuard, kSentinel);
    ThresholdRowProc(0, 0, width, line.data(), expected.data(), dataType, nullptr, &set);
    for (size_t g = 0; g < kGuard; ++g) FUZZ_CHECK(expected[bytes + g] == kSentinel);

    for (int32_t kernel : {PIXEL_KERNEL_TABLE, PIXEL_KERNEL_SSE2, PIXEL_KERNEL_AVX2, PIXEL_KERNEL_AUTO}) {
        PixelPlan plan;
        if (!PixelPlanBuild(&plan, &set, dataType, kernel)) {
            FUZZ_CHECK(!PixelKernelAvailable(kernel));
            continue;
        }
        std::vector<unsigned char> out(bytes + kGuard, kSentinel);
        PixelPlanRun(&plan, line.data(), out.data(), width);
        FUZZ_CHECK(std::memcmp(out.data(), expected.data(), bytes + kGuard) == 0);

        // In place, in a block of exactly the line's size.
        std::vector<unsigned char> same(line);
        same.shrink_to_fit();
        PixelPlanRun(&plan, same.data(), same.data(), width);
        const bool written = dataType == FRM_DATATYPE_GREY || dataType == FRM_DATATYPE_GREY_ALT ||
                             dataType == FRM_DATATYPE_RGB || dataType == FRM_DATATYPE_CMYK;
        FUZZ_CHECK(bytes == 0 || std::memcmp(same.data(), written ? expected.data() : line.data(), bytes) == 0);
    }
    return 0;
}
