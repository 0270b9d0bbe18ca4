#include "apply_task.h"

namespace preview {

ApplyTask::~ApplyTask() {
    if (thread_.joinable()) thread_.join();
}

void ApplyTask::Start(const fxhost::EffectModule& module, fxhost::ApplyJob job) {
    started_ = true;
    thread_ = std::thread([this, &module, job = std::move(job)] {
        outcome_ = fxhost::ApplyFile(module, job, &progress_);
        finished_ = true;
    });
}

double ApplyTask::Fraction() const {
    const int64_t total = progress_.Total();
    return total > 0 ? static_cast<double>(progress_.Done()) / static_cast<double>(total) : 0.0;
}

fxhost::ApplyOutcome ApplyTask::Wait() {
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

}  // namespace preview
