// Progress on standard error and the stop request.
//
// Ctrl-C (SIGINT) only sets a flag; the module's progress callback reads it
// and asks the module to stop before its next row, so every run ends through
// its normal path and cleans up after itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace fxhost {

// Makes SIGINT (and elsewhere than Windows SIGTERM and SIGHUP) request a
// stop, and makes a write past a file-size limit or into a closed pipe fail
// instead of killing the tool. Cannot fail.
void InstallInterruptHandler();
bool StopRequested();
void RequestStop();
// What asked for the stop, for the message that reports it: "Ctrl-C",
// "SIGTERM (...)", "SIGHUP (...)"; the first request counts.
const char* StopCause();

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
