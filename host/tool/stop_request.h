// The stop request: Ctrl-C, a termination request or a closed terminal.
//
// A signal only sets a flag; the module's progress callback reads it and
// asks the module to stop before its next row, so every run ends through
// its normal path and cleans up after itself.
#pragma once

namespace fxhost {

// Makes SIGINT (and elsewhere than Windows SIGTERM and SIGHUP) request a
// stop, and makes a write past a file-size limit or into a closed pipe fail
// instead of killing the tool. Cannot fail.
void InstallInterruptHandler();
// Whether a stop was requested; safe from any thread.
bool StopRequested();
// Requests a stop, as Ctrl-C does (the preview's Esc while it writes or loads).
void RequestStop();
// Forgets a stop that was asked for, for a test that runs on after one.
void ClearStopRequest();
// What asked for the stop, for the message that reports it: "Ctrl-C",
// "SIGTERM (...)", "SIGHUP (...)"; the first request counts.
const char* StopCause();

}  // namespace fxhost
