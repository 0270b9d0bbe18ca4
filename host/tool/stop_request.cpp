// Signals as a stop request.
#include "stop_request.h"

#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <signal.h>
#endif

namespace fxhost {

namespace {

// 0 until a stop is asked for; then the signal that asked, or -1 for the
// host itself (the preview's Esc).
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnInterrupt(int signal) {
    if (stopRequested == 0) stopRequested = signal;
}

}  // namespace

void InstallInterruptHandler() {
#ifdef _WIN32
    std::signal(SIGINT, OnInterrupt);
#else
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;  // reads and writes go on; the run stops at its next row
    sigemptyset(&action.sa_mask);
    // A termination request or a closed terminal stops the run like Ctrl-C,
    // so the temporary files go too instead of being left behind.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // Past a file-size limit, or into a pipe whose reader has gone, a write
    // then fails (EFBIG, EPIPE) and is reported, instead of the signal
    // killing the tool with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StopRequested() { return stopRequested != 0; }
void ClearStopRequest() { stopRequested = 0; }
void RequestStop() {
    if (stopRequested == 0) stopRequested = -1;
}

const char* StopCause() {
    switch (stopRequested) {
    case SIGINT: return "Ctrl-C";
#ifndef _WIN32
    case SIGTERM: return "SIGTERM (a request to terminate)";
    case SIGHUP: return "SIGHUP (the terminal closed)";
#endif
    default: return "a request to stop";
    }
}

}  // namespace fxhost
