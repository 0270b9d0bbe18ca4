// Every GlobalAlloc of every sequence a host makes, failed in turn, through
// the built module as a host loads it: each call reports the failure as its
// contract says, frames and records are left as documented, and nothing
// leaks (global blocks and GDI objects here, heap memory under the asan
// preset's LeakSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/effect/test_frames.h"
#include "alloc_sweep.h"
#include "effect_module.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

using fxtest::MakeRecord;
using fxtest::ProgressLog;
using kelfrm::MemoryFrame;
using reliability::SweepAllocations;

constexpr unsigned char kUntouched = 0x5C;

class AllocationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
    }
    void TearDown() override {
        win32::testkit::ClearAllocFaults();
        module.Unload();
    }
    fxhost::EffectModule module;
};

// Begin, apply, begin again with other parameters, end: over a frame of
// 'type' with guard bytes after each row. Returns the calls that failed.
struct RunPhase {
    const fxhost::EffectModule& module;
    FRMDATATYPE type;
    const char* parameters;
    std::vector<unsigned char> cleanResult;  // the destination after the clean run

    int operator()(bool faulted) {
        const int width = 7, height = 3, bpp = kelfrm::BytesPerPixel(type);
        MemoryFrame src(width, height, type), dst(width, height, type, width * bpp + 5);
        for (size_t i = 0; i < src.Bytes().size(); ++i) src.Bytes()[i] = static_cast<unsigned char>(i * 37 + 11);
        std::fill(dst.Bytes().begin(), dst.Bytes().end(), kUntouched);
        ProgressLog log;
        EffectRecord record = MakeRecord(&src, &dst, type, {0, 0, width - 1, height - 1}, &log);
        int failures = 0;

        if (!module.beginEffect(&record, parameters)) {
            ++failures;
            EXPECT_EQ(record.privateData, nullptr) << "a failed begin leaves no parameters";
        } else {
            EXPECT_NE(record.privateData, nullptr);
        }
        void* params = record.privateData;
        if (!module.applyEffect(&record)) {
            ++failures;
            EXPECT_TRUE(log.calls.empty()) << "a run that cannot start reports no progress";
            EXPECT_EQ(dst.Bytes(), std::vector<unsigned char>(dst.Bytes().size(), kUntouched))
                << "a run that cannot start writes nothing";
        } else {
            EXPECT_EQ(log.calls.size(), static_cast<size_t>(height));
            if (faulted) {
                EXPECT_EQ(dst.Bytes(), cleanResult) << "a run that goes ahead gives the clean result";
            }
        }
        EXPECT_EQ(record.privateData, params) << "apply puts the parameters back";
        for (int y = 0; y < height; ++y)
            for (int g = 0; g < 5; ++g) EXPECT_EQ(dst.Row(y)[width * bpp + g], kUntouched) << "guard byte, row " << y;

        if (!module.beginEffect(&record, "0 10 20 30 40")) {
            ++failures;
            EXPECT_EQ(record.privateData, nullptr) << "a failed second begin has freed the first parameters";
        }
        EXPECT_EQ(module.endEffect(&record), 1);
        EXPECT_EQ(record.privateData, nullptr);
        if (!faulted) cleanResult = dst.Bytes();
        return failures;
    }
};

TEST_F(AllocationSweep, RunPhaseOfEveryDataType) {
    const struct {
        FRMDATATYPE type;
        const char* parameters;
    } runs[] = {
        {FRM_DATATYPE_GREY, "1 100"}, {FRM_DATATYPE_RGB, "0 50 25 75 0"}, {FRM_DATATYPE_CMYK, "1 50 50 50 50"},
        {FRMDATATYPE(2), nullptr},    {FRM_DATATYPE_GREY_ALT, "1 101"},
    };
    long points = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << "data type " << run.type);
        points += SweepAllocations("run phase", RunPhase{module, run.type, run.parameters, {}});
    }
    EXPECT_GE(points, 3 * 5) << "each run allocates its parameters twice and its map set once";
}

TEST_F(AllocationSweep, LoadRunUnload) {
    // The module's own start-up and shutdown, around one run.
    module.Unload();
    const size_t objects = win32::testkit::LiveGdiObjects();
    fxhost::EffectModule loaded;
    RunPhase run{loaded, FRM_DATATYPE_RGB, "0 50 25 75 0", {}};
    long points = SweepAllocations("load, run, unload", [&](bool faulted) {
        std::string error;
        if (!loaded.Load(BuiltModulePath(), &error)) {
            ADD_FAILURE() << error;
            return 1;
        }
        int failures = run(faulted);
        loaded.Unload();
        EXPECT_EQ(win32::testkit::LiveGdiObjects(), objects) << "unloading deletes the drawing objects";
        return failures;
    });
    EXPECT_GE(points, 3);
    std::string error;
    ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
}

}  // namespace
