// Runs work items on several threads where the C++ runtime has them, one
// after another where it does not (the Windows cross build's runtime).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#include <thread>
#define FXHOST_HAS_THREADS 1
#endif

#ifdef __linux__
#include <sched.h>
#endif

namespace fxhost {

// Processors this process may run on (its affinity, where the system has
// one), at least 1.
inline int AvailableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
#ifdef FXHOST_HAS_THREADS
    return std::max(1u, std::thread::hardware_concurrency());
#else
    return 1;
#endif
}

// Calls work(i) for every i below count, on up to 'jobs' threads at once.
// Items are started in order; the call returns when all have finished.
inline void ForEachItem(int jobs, std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
#ifdef FXHOST_HAS_THREADS
    std::vector<std::thread> threads;
    for (int t = 1; t < jobs && static_cast<std::size_t>(t) < count; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
#else
    (void)jobs;
    worker();
#endif
}

}  // namespace fxhost
