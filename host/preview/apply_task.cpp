/*
 * Runs one whole-file apply on a worker thread while the owner polls its progress. Start stores
 * the module's address and the job before the thread exists, Work fills in the outcome, and Wait
 * joins the thread before handing that outcome back. The destructor waits too, so the thread
 * cannot outlive the members it uses.
 */
#include "apply_task.h"

namespace preview {

ApplyTask::~ApplyTask() { Wait(); }

void ApplyTask::Work() {
    outcome_ = fxhost::ApplyFile(*module_, job_, &progress_);
    // Stored after the outcome: whoever reads true from this atomic also sees the finished
    // outcome_.
    finished_ = true;
}

#ifdef _WIN32

DWORD WINAPI ApplyTask::ThreadMain(LPVOID task) {
    static_cast<ApplyTask*>(task)->Work();
    return 0;
}

void ApplyTask::Start(const fxhost::EffectModule& module, fxhost::ApplyJob job) {
    started_ = true;
    module_ = &module;
    job_ = std::move(job);
    thread_ = CreateThread(nullptr, 0, &ApplyTask::ThreadMain, this, 0, nullptr);
    // Start then blocks for the whole run, and Wait finds no handle and returns at once.
    if (thread_ == nullptr) Work();  // no thread to be had: run it here, without progress
}

fxhost::ApplyOutcome ApplyTask::Wait() {
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return outcome_;
}

#else

void ApplyTask::Start(const fxhost::EffectModule& module, fxhost::ApplyJob job) {
    started_ = true;
    module_ = &module;
    job_ = std::move(job);
    thread_ = std::thread([this] { Work(); });
}

fxhost::ApplyOutcome ApplyTask::Wait() {
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

#endif

double ApplyTask::Fraction() const {
    const int64_t total = progress_.Total();
    return total > 0 ? static_cast<double>(progress_.Done()) / static_cast<double>(total) : 0.0;
}

}  // namespace preview
