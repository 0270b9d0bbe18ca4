// The pixel path at memory speed: for grey, RGB and CMYK frames 4096 pixels
// wide, one within a core's own cache (8 rows), one within the shared cache
// (4 MiB) and one of 64 MiB, measured side by side in one run:
//
//   memcpy       each row copied with memcpy: the limit for these bytes
//   reference    ThresholdRowProc, the plain per-byte loop, each row
//   row_path     the module's row callback over a prepared run, each row
//   row_path_K   the same with kernel K forced (table, sse2, avx2)
//   fxapply      FXApplyEffect over in-memory frames: map set, table builds,
//                plan, row driver, progress call and BuildLine included
//
// Every figure is bytes of pixels per second; a summary at the end gives the
// median of each as a ratio to memcpy of the same frame, and for fxapply
// also as a ratio to the row path alone, with what a call costs beyond its
// rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/pixel_kernels.h"
#include "effect/threshold.h"
#include "plugin/threshold_params.h"
#include "effect/threshold_run.h"
#include "kelfrm40/frame.h"
#include "records/fx_exports.h"
#include "support/memory_block.h"

namespace {

const int kWidth = 4096;
const int kCacheRows = 8;               // 32 KiB to 128 KiB of pixels each way
const size_t kLargeBytes = 64u << 20;   // at least this many bytes of pixels each way
const char* kParams = "0 50 25 75 60";  // locked, then one level per slider

struct DataType {
    const char* name;
    FRMDATATYPE code;
    int bytesPerPixel;
};
const DataType kTypes[] = {
    {"grey", FRM_DATATYPE_GREY, 1}, {"rgb", FRM_DATATYPE_RGB, 3}, {"cmyk", FRM_DATATYPE_CMYK, 4}};

// Frame sizes: 'rows' rows, or as many as make 'bytes' bytes of pixels.
struct Size {
    const char* name;
    int rows;
    size_t bytes;
};
const Size kSizes[] = {
    {"cache", kCacheRows, 0},   // source and destination within this core's L2
    {"4MiB", 0, 4u << 20},      // within the shared L3
    {"64MiB", 0, kLargeBytes},  // far beyond every cache
};

// A frame over a buffer of whole pages that the benchmark owns, so that
// every measurement sees the same placement of source and destination. (The
// placement matters to memcpy here: with the destination 16 bytes past a
// 4 KiB multiple from the source, this processor's string copy slows to a
// few GB/s, which would make a poor limit.)
class PageFrame : public kelfrm::Frame {
public:
    PageFrame(int width, int height, FRMDATATYPE type) : kelfrm::Frame(width, height, type) {
        rowBytes_ = (size_t)width * BytesPerPixel();
        size_t bytes = (rowBytes_ * height + 4095) / 4096 * 4096;
        bytes_ = (unsigned char*)std::aligned_alloc(4096, bytes);
        std::memset(bytes_, 1, bytes);  // every page touched before timing
    }
    ~PageFrame() override { std::free(bytes_); }

    unsigned char* Row(int y) { return bytes_ + rowBytes_ * y; }
    size_t RowBytes() const { return rowBytes_; }

    // As an in-memory frame does: row y from column x, the count cut to the row.
    unsigned char* Line(int x, int y, unsigned long, int* count) override {
        int wanted = *count;
        *count = 0;
        if (x < 0 || x >= Width() || y < 0 || y >= Height() || wanted <= 0) return nullptr;
        *count = wanted < Width() - x ? wanted : Width() - x;
        return Row(y) + (size_t)x * BytesPerPixel();
    }

private:
    size_t rowBytes_ = 0;
    unsigned char* bytes_ = nullptr;
};

// A source frame of noise and a destination frame, kept for the whole run.
struct Frames {
    std::unique_ptr<PageFrame> src, dst;
    size_t rowBytes = 0;
    int rows = 0;
    size_t Bytes() const { return rowBytes * rows; }
};

Frames& FramesFor(const DataType& type, const Size& size) {
    static std::map<std::string, Frames> all;
    Frames& f = all[std::string(type.name) + size.name];
    if (f.src) return f;
    f.rowBytes = (size_t)kWidth * type.bytesPerPixel;
    f.rows = size.rows ? size.rows : (int)((size.bytes + f.rowBytes - 1) / f.rowBytes);
    FRMDATATYPE code = type.code;
    f.src = std::make_unique<PageFrame>(kWidth, f.rows, code);
    f.dst = std::make_unique<PageFrame>(kWidth, f.rows, code);
    unsigned seed = 12345;
    for (size_t i = 0; i < f.Bytes(); ++i) {
        seed = seed * 1103515245u + 12345u;
        f.src->Row(0)[i] = (unsigned char)(seed >> 16);
    }
    return f;
}

ThresholdParams Params() {
    ThresholdParams params;
    ParseThresholdParams(kParams, &params);
    return params;
}

void Finish(benchmark::State& state, const Frames& f) {
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.Bytes());
}

void Memcpy(benchmark::State& state, const DataType& type, const Size& size) {
    Frames& f = FramesFor(type, size);
    for (auto _ : state) {
        for (int y = 0; y < f.rows; ++y) std::memcpy(f.dst->Row(y), f.src->Row(y), f.rowBytes);
        benchmark::ClobberMemory();
    }
    Finish(state, f);
}

void Reference(benchmark::State& state, const DataType& type, const Size& size) {
    Frames& f = FramesFor(type, size);
    ChannelMapSet set;
    ChannelMapSetCreate(&set);
    ThresholdParams params = Params();
    BuildThresholdMaps(&set, type.code, &params);
    for (auto _ : state) {
        for (int y = 0; y < f.rows; ++y) {
            ThresholdRowProc(0, y, kWidth, f.src->Row(y), f.dst->Row(y), type.code, nullptr, &set);
        }
        benchmark::ClobberMemory();
    }
    Finish(state, f);
}

void RowPath(benchmark::State& state, const DataType& type, const Size& size, int32_t kernel) {
    if (!PixelKernelAvailable(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    Frames& f = FramesFor(type, size);
    ThresholdRun* run = ThresholdRunCreate();
    if (!run) {
        state.SkipWithError("out of memory");
        return;
    }
    ThresholdParams params = Params();
    BuildThresholdMaps(&run->set, type.code, &params);
    ThresholdRunPrepare(run, type.code, kernel);
    for (auto _ : state) {
        for (int y = 0; y < f.rows; ++y) {
            ThresholdRunRowProc(0, y, kWidth, f.src->Row(y), f.dst->Row(y), type.code, nullptr, run);
        }
        benchmark::ClobberMemory();
    }
    Finish(state, f);
    MemoryBlockFree(run);
}

int32_t KeepGoing(int32_t, int32_t, int32_t) { return 0; }

void ApplyEffect(benchmark::State& state, const DataType& type, const Size& size) {
    Frames& f = FramesFor(type, size);
    EffectRecord record{};
    record.progressProc = KeepGoing;
    FrameSetTypeInfo(&record.typeInfo, type.code, nullptr);
    record.srcFrame = f.src.get();
    record.dstFrame = f.dst.get();
    record.dataType = type.code;
    record.workRect = {0, 0, kWidth - 1, f.rows - 1};
    if (!FXBeginEffect(&record, kParams)) {
        state.SkipWithError("FXBeginEffect failed");
        return;
    }
    for (auto _ : state) {
        if (!FXApplyEffect(&record)) state.SkipWithError("FXApplyEffect failed");
        benchmark::ClobberMemory();
    }
    Finish(state, f);
    FXEndEffect(&record);
}

// Keeps every run's rate and, at the end, prints the median of each
// benchmark's repetitions as a ratio to memcpy of the same frame.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end()) rates_[run.run_name.str()].push_back(rate->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nMedian over the repetitions; GB/s is 1e9 bytes of pixels per second.\n");
        std::printf("%-26s %10s %10s %10s %12s\n", "benchmark", "GB/s", "x memcpy", "x row_path", "us per call");
        for (const Size& size : kSizes) {
            for (const DataType& type : kTypes) {
                std::string suffix = std::string("/") + type.name + "/" + size.name;
                double limit = Median("memcpy" + suffix);
                double rowPath = Median("row_path" + suffix);
                for (const char* what : {"memcpy", "reference", "row_path", "row_path_table", "row_path_sse2",
                                         "row_path_avx2", "fxapply"}) {
                    std::string name = what + suffix;
                    double rate = Median(name);
                    if (rate <= 0) continue;
                    std::printf("%-26s %10.2f %10.3f", name.c_str(), rate / 1e9, limit > 0 ? rate / limit : 0.0);
                    if (std::strcmp(what, "fxapply") == 0 && rowPath > 0) {
                        // What a call costs beyond its rows (the map set, the
                        // table builds, the plan, the driver), where the frame
                        // is small enough for it to stand out of the noise.
                        double bytes = (double)FramesFor(type, size).Bytes();
                        std::printf(" %10.3f", rate / rowPath);
                        if (bytes < kLargeBytes / 4) std::printf(" %12.1f", (bytes / rate - bytes / rowPath) * 1e6);
                    }
                    std::printf("\n");
                }
            }
        }
        std::fflush(stdout);
    }

private:
    double Median(const std::string& name) const {
        auto it = rates_.find(name);
        if (it == rates_.end() || it->second.empty()) return 0.0;
        std::vector<double> values = it->second;
        std::sort(values.begin(), values.end());
        size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> rates_;
};

void RegisterAll() {
    struct Kernel {
        const char* suffix;
        int32_t code;
    } kernels[] = {{"row_path", PIXEL_KERNEL_AUTO},
                   {"row_path_table", PIXEL_KERNEL_TABLE},
                   {"row_path_sse2", PIXEL_KERNEL_SSE2},
                   {"row_path_avx2", PIXEL_KERNEL_AVX2}};
    for (const Size& size : kSizes) {
        for (const DataType& type : kTypes) {
            std::string suffix = std::string("/") + type.name + "/" + size.name;
            // memcpy first: every ratio is taken against it.
            benchmark::RegisterBenchmark(("memcpy" + suffix).c_str(), Memcpy, type, size);
            benchmark::RegisterBenchmark(("reference" + suffix).c_str(), Reference, type, size);
            for (const Kernel& k : kernels) {
                benchmark::RegisterBenchmark((k.suffix + suffix).c_str(), RowPath, type, size, k.code);
            }
            benchmark::RegisterBenchmark(("fxapply" + suffix).c_str(), ApplyEffect, type, size);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
