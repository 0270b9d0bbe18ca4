// The final run over the whole file, as `fxhost apply` makes it, on a thread
// of its own so that the window keeps showing its progress.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

#include "apply.h"
#include "progress.h"

namespace preview {

class ApplyTask {
public:
    ApplyTask() = default;
    ApplyTask(const ApplyTask&) = delete;
    ApplyTask& operator=(const ApplyTask&) = delete;
    ~ApplyTask();

    // Starts fxhost::ApplyFile over 'job'. The module must stay loaded until
    // the task is finished.
    void Start(const fxhost::EffectModule& module, fxhost::ApplyJob job);
    bool Started() const { return started_; }
    bool Finished() const { return finished_; }
    // Rows done over all rows, 0 to 1.
    double Fraction() const;
    // Waits for the run and gives its outcome.
    fxhost::ApplyOutcome Wait();

private:
    bool started_ = false;
    std::atomic<bool> finished_{false};
    fxhost::ProgressBar progress_{false};
    fxhost::ApplyOutcome outcome_;
    const fxhost::EffectModule* module_ = nullptr;
    fxhost::ApplyJob job_;
    void Work();
#ifdef _WIN32
    // The cross build's C++ runtime has no std::thread; the system's threads serve.
    static DWORD WINAPI ThreadMain(LPVOID task);
    HANDLE thread_ = nullptr;
#else
    std::thread thread_;
#endif
};

}  // namespace preview
