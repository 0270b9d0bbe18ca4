// Progress on standard error: a bar of rows done, shown only on a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace fxhost {

// A one-line bar: rows done of all rows, percent and rows a second. Safe to
// advance from several threads; draws at most ten times a second and only
// when enabled (standard error is a terminal and --quiet is not given).
class ProgressBar {
public:
    explicit ProgressBar(bool enabled);
    ~ProgressBar() { Finish(); }

    void AddRows(int64_t rows) { total_ += rows; }
    void Advance(int64_t rows);
    // Clears the bar's line; safe to call twice.
    void Finish();
    // Rows done and rows in all, for a host that shows progress its own way.
    int64_t Done() const { return done_; }
    int64_t Total() const { return total_; }

private:
    void Draw();

    bool enabled_;
    bool drawn_ = false;
    std::atomic<int64_t> total_{0};
    std::atomic<int64_t> done_{0};
    std::atomic_flag drawing_ = ATOMIC_FLAG_INIT;
    std::atomic<int64_t> lastDrawMs_{-1000};
    std::chrono::steady_clock::time_point start_;
};

// Whether standard error, or standard output, is a terminal.
bool StderrIsTerminal();
bool StdoutIsTerminal();

}  // namespace fxhost
