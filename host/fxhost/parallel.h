// Runs work items on several threads where the C++ runtime has them, one
// after another where it does not (the Windows cross build's runtime).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#include <thread>
#define FXHOST_HAS_THREADS 1
#endif

namespace fxhost {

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
