// The progress bar, and whether the standard streams are terminals.
#include "progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define FX_ISATTY _isatty
#define FX_STDERR_FD 2
#else
#include <unistd.h>
#define FX_ISATTY isatty
#define FX_STDERR_FD STDERR_FILENO
#endif

namespace fxhost {

bool StderrIsTerminal() { return FX_ISATTY(FX_STDERR_FD) != 0; }
bool StdoutIsTerminal() { return FX_ISATTY(1) != 0; }

// The rate is measured from this moment, so time spent before the first row lowers it.
ProgressBar::ProgressBar(bool enabled) : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Advance(int64_t rows) {
    // Counted even when the bar is disabled, since Done() reports it too.
    done_ += rows;
    if (!enabled_) return;
    int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    // lastDrawMs_ starts at -1000, so the first call draws without waiting.
    if (now - lastDrawMs_.load() < 100) return;
    // A thread that finds the flag taken leaves instead of waiting; its rows are already in done_
    // and show at a later draw.
    if (drawing_.test_and_set()) return;  // another thread is drawing
    lastDrawMs_ = now;
    Draw();
    drawing_.clear();
}

void ProgressBar::Draw() {
    int64_t done = done_.load(), total = total_.load();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Guards against dividing by zero before AddRows. With 45 of 60 rows done, percent is 75 and
    // 22 of the 30 marks are filled.
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const int width = 30;
    char bar[width + 1];
    int filled = total > 0 ? static_cast<int>(done * width / total) : 0;
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    std::fprintf(stderr, "\r[%s] %lld/%lld rows %3d%% %.0f rows/s ", bar, static_cast<long long>(done),
                 static_cast<long long>(total), percent, rate);
    std::fflush(stderr);
    drawn_ = true;
}

// drawn_ is a plain bool read here without taking drawing_, so no thread may still be in Advance.
void ProgressBar::Finish() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r%70s\r", "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace fxhost
