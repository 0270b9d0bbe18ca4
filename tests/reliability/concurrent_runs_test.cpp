// Several threads, each with its own records and frames, run the run phase
// at once on one loaded module, as a host that applies the effect to many
// files at a time does. Every run must give exactly the bytes, the result
// and the progress reports of the same run made alone. The tsan preset runs
// this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "module/effect/test_frames.h"
#include "effect_module.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/faults.h"

namespace {

using kelfrm::MemoryFrame;

// Progress on the run's own thread: the callback has no argument to say
// which run it belongs to.
struct ThreadProgress {
    int calls = 0;
    int stopAt = -1;  // stop at this call (from 0); -1 never
};
thread_local ThreadProgress* progress = nullptr;

int32_t FX_CALL CountProgress(int32_t, int32_t, int32_t) {
    ThreadProgress* p = progress;
    int index = p->calls++;
    return index == p->stopAt ? 1 : 0;
}

struct Job {
    FRMDATATYPE type;
    int width, height;
    std::string parameters;
    int stopAt;
    unsigned seed;
};

struct Outcome {
    int result = -1;
    int progressCalls = 0;
    void* privateDataAfter = reinterpret_cast<void*>(1);
    std::vector<unsigned char> pixels;
    bool operator==(const Outcome&) const = default;
};

Outcome RunJob(const fxhost::EffectModule& module, const Job& job) {
    const int bpp = kelfrm::BytesPerPixel(job.type);
    MemoryFrame src(job.width, job.height, job.type);
    MemoryFrame dst(job.width, job.height, job.type, job.width * bpp + 3);
    unsigned state = job.seed;
    for (unsigned char& b : src.Bytes()) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    std::fill(dst.Bytes().begin(), dst.Bytes().end(), 0xC3);
    ThreadProgress mine{0, job.stopAt};
    progress = &mine;
    EffectRecord record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);  // the host's bytes, patterned whole
    record.progressProc = CountProgress;
    record.progressRange = nullptr;
    FrameSetTypeInfo(&record.typeInfo, job.type, nullptr);
    record.srcFrame = &src;
    record.dstFrame = &dst;
    record.dataType = job.type;
    record.altDstLine = nullptr;
    record.workRect = {0, 0, job.width - 1, job.height - 1};
    record.privateData = nullptr;
    Outcome outcome;
    if (module.beginEffect(&record, job.parameters.c_str())) outcome.result = module.applyEffect(&record);
    module.endEffect(&record);
    progress = nullptr;
    outcome.progressCalls = mine.calls;
    outcome.privateDataAfter = record.privateData;
    outcome.pixels = dst.Bytes();
    return outcome;
}

TEST(ConcurrentRuns, MatchRunsMadeOneAtATime) {
    // The module stays loaded for the rest of the process, as in a host.
    // (Under ThreadSanitizer a module's atexit handlers run only at process
    // exit, so freeing it after the test would leave its drawing-cache
    // handler pointing at unmapped code.)
    static fxhost::EffectModule& module = *new fxhost::EffectModule;
    std::string error;
    ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
    const size_t blocks = win32::testkit::LiveGlobalBlocks();

    constexpr int kThreads = 8, kRunsPerThread = 12;
    const FRMDATATYPE types[] = {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK, FRMDATATYPE(2),
                                 FRM_DATATYPE_GREY_ALT};
    std::vector<Job> jobs;
    for (int t = 0; t < kThreads; ++t) {
        for (int m = 0; m < kRunsPerThread; ++m) {
            const int n = t * kRunsPerThread + m;
            const int level = (n * 13) % 103;  // 101 and 102 included
            std::string parameters = std::to_string(n % 2) + " " + std::to_string(level) + " " +
                                     std::to_string((level + 30) % 101) + " " + std::to_string((level + 60) % 101) +
                                     " " + std::to_string(100 - level);
            // Widths cross the fast path's 16- and 32-byte blocks; every seventh run is stopped.
            jobs.push_back({types[n % 5], 1 + (n * 7) % 70, 1 + n % 9, parameters, n % 7 == 3 ? n % 4 : -1,
                            static_cast<unsigned>(n) * 2654435761u});
        }
    }

    std::vector<Outcome> alone(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) alone[i] = RunJob(module, jobs[i]);

    std::vector<Outcome> together(jobs.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int m = 0; m < kRunsPerThread; ++m) {
                const size_t i = static_cast<size_t>(t * kRunsPerThread + m);
                together[i] = RunJob(module, jobs[i]);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    int matched = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(together[i].result, alone[i].result) << "run " << i;
        EXPECT_EQ(together[i].progressCalls, alone[i].progressCalls) << "run " << i;
        EXPECT_EQ(together[i].privateDataAfter, nullptr) << "run " << i;
        EXPECT_EQ(together[i].pixels, alone[i].pixels) << "run " << i << ", data type " << jobs[i].type;
        if (together[i] == alone[i]) ++matched;
    }
    // The alone runs themselves: stopped ones report 0, the others 1.
    for (size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(alone[i].result, jobs[i].stopAt >= 0 && jobs[i].stopAt < jobs[i].height ? 0 : 1) << "run " << i;
    EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
    std::printf("[ threads  ] %d of %zu concurrent runs matched their runs alone\n", matched, jobs.size());
}

}  // namespace
