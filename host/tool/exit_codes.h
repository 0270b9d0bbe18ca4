// The tool's exit codes, one per kind of failure; --help and the README list them.
#pragma once

#include "image_file.h"

namespace fxhost {

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 1,        // bad command line, or input and output the same file
    kExitUnreadable = 2,   // input missing, not an image, truncated or corrupt
    kExitUnsupported = 3,  // an image of a kind the tool does not handle
    kExitStopped = 4,      // stopped by a signal or Esc; nothing written
    kExitWriteFailed = 5,  // output could not be created or written
    kExitModule = 6,       // the module could not be loaded or failed its run
};

inline int ExitFor(images::Fault fault) {
    switch (fault) {
    case images::Fault::None: return kExitOk;
    case images::Fault::Unreadable: return kExitUnreadable;
    case images::Fault::Unsupported: return kExitUnsupported;
    case images::Fault::WriteFailed: return kExitWriteFailed;
    }
    return kExitUnreadable;
}

}  // namespace fxhost
