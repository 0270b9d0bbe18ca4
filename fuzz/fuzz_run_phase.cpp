// The run phase as a host drives it, with any working rectangle (far
// outside the frame and at the ends of the 32-bit range included), progress
// range, data type, stop request and parameter string: FXApplyEffect
// returns 0 or 1, puts the parameters back, rewrites exactly the pixels of
// the rows it was given inside the frame (as the plain per-byte loop over
// the same levels would), touches nothing else, and nothing is left
// allocated after FXEndEffect.
//
// Input: a flags byte, the data type, frame width and height, the rectangle
// (four 16-bit values, stretched to the 32-bit ends by a flag), the
// progress range (three 16-bit values), the progress call that asks to
// stop, then the parameter string.
#include <algorithm>
#include <cstring>

#include "effect/threshold.h"
#include "fuzz/fuzz_check.h"
#include "kelfrm40/memory_frame.h"
#include "platform/win32/testkit/faults.h"
#include "records/fx_exports.h"
#include "plugin/threshold_params.h"
#include "tonemap/channel_map_set.h"

namespace {

constexpr unsigned char kUntouched = 0xC3;
constexpr int kGuard = 7;
// Every run is stopped by this many progress calls at the latest, so that a
// rectangle of four billion rows ends in time.
constexpr int kMostCalls = 2048;

struct Progress {
    int calls = 0;
    int stopAt = -1;
} progress;

int32_t FX_CALL OnProgress(int32_t, int32_t, int32_t) {
    int index = progress.calls++;
    return (index == progress.stopAt || index >= kMostCalls) ? 1 : 0;
}

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

int32_t Stretch(int16_t v, bool far) {
    if (!far) return v;
    if (v == INT16_MAX) return INT32_MAX;
    if (v == INT16_MIN) return INT32_MIN;
    return v * 65537;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 19) return 0;
    const uint8_t flags = data[0];
    static const FRMDATATYPE kTypes[] = {FRM_DATATYPE_GREY, FRM_DATATYPE_GREY_ALT, FRMDATATYPE(2),  FRM_DATATYPE_RGB,
                                         FRM_DATATYPE_CMYK, FRMDATATYPE(5),        FRMDATATYPE(-1), FRM_DATATYPE_RGB};
    const FRMDATATYPE dataType = kTypes[data[1] & 7];
    const int width = 1 + data[2] % 40, height = 1 + data[3] % 12;
    WorkRect rect{Stretch(Read16(data + 4), flags & 1), Stretch(Read16(data + 6), flags & 2),
                  Stretch(Read16(data + 8), flags & 1), Stretch(Read16(data + 10), flags & 2)};
    ProgressRange range{Stretch(Read16(data + 12), flags & 4), Stretch(Read16(data + 14), flags & 4),
                        Read16(data + 16)};
    progress = Progress{0, data[18] == 255 ? -1 : data[18]};
    std::vector<char> text = fuzz::Text(data + 19, size - 19);
    const char* parameters = (flags & 16) ? nullptr : text.data();

    const int bpp = kelfrm::BytesPerPixel(dataType);
    kelfrm::MemoryFrame src(width, height, dataType), dst(width, height, dataType, width * bpp + kGuard);
    for (size_t i = 0; i < src.Bytes().size(); ++i) src.Bytes()[i] = static_cast<unsigned char>(i * 151 + size);
    std::fill(dst.Bytes().begin(), dst.Bytes().end(), kUntouched);
    const std::vector<unsigned char> source = src.Bytes();
    const size_t blocks = win32::testkit::LiveGlobalBlocks();

    EffectRecord record;
    std::memset(&record, 0x5A, sizeof record);
    record.progressProc = OnProgress;
    record.progressRange = (flags & 8) ? &range : nullptr;
    FrameSetTypeInfo(&record.typeInfo, dataType, nullptr);
    record.srcFrame = &src;
    record.dstFrame = &dst;
    record.dataType = dataType;
    record.altDstLine = nullptr;
    record.workRect = rect;
    record.privateData = nullptr;

    FUZZ_CHECK(FXBeginEffect(&record, parameters) == 1);
    void* params = record.privateData;
    const int result = FXApplyEffect(&record);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(record.privateData == params);
    FUZZ_CHECK(record.workRect.left == rect.left && record.workRect.bottom == rect.bottom);

    // What the plain loop makes of each row that was offered.
    ThresholdParams levels;
    ParseThresholdParams(parameters, &levels);
    ChannelMapSet set;
    ChannelMapSetCreate(&set);
    BuildThresholdMaps(&set, dataType, &levels);
    std::vector<unsigned char> expected(dst.Bytes().size(), kUntouched);
    const int64_t rows = static_cast<int64_t>(rect.bottom) - rect.top + 1;
    const int64_t offered = progress.stopAt >= 0 ? std::min<int64_t>(rows, progress.stopAt) : rows;
    // The width asked of the frame is a 32-bit count: a rectangle of 2^31
    // pixels or more asks for a count below one, and gets no row.
    const int32_t asked =
        static_cast<int32_t>(static_cast<uint32_t>(rect.right) - static_cast<uint32_t>(rect.left) + 1u);
    if (rect.left >= 0 && rect.left < width && asked >= 1) {
        const int pixels = std::min(asked, width - rect.left);
        for (int y = 0; y < height; ++y) {
            if (y < rect.top || y > rect.bottom || y - static_cast<int64_t>(rect.top) >= offered) continue;
            if (y - static_cast<int64_t>(rect.top) >= kMostCalls) continue;
            ThresholdRowProc(rect.left, y, pixels, src.Row(y) + rect.left * bpp,
                             expected.data() + static_cast<size_t>(y) * dst.Stride() + rect.left * bpp, dataType,
                             nullptr, &set);
        }
    }
    FUZZ_CHECK(dst.Bytes() == expected);
    FUZZ_CHECK(src.Bytes() == source);

    FUZZ_CHECK(FXEndEffect(&record) == 1);
    FUZZ_CHECK(record.privateData == nullptr);
    FUZZ_CHECK(win32::testkit::LiveGlobalBlocks() == blocks);
    return 0;
}
