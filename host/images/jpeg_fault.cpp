// The JPEG codec's error manager (jpeg_fault.h).
#include "jpeg_fault.h"

#include <cerrno>
#include <cstring>

#include <jerror.h>

namespace images {

namespace {

// A failed write of the file is told by the system's reason ("No space left
// on device"), which the library's own text only guesses at.
void OnJpegError(j_common_ptr info) {
    JpegFault* fault = reinterpret_cast<JpegFault*>(info->err);
    const int error = errno;
    if (info->err->msg_code == JERR_FILE_WRITE && error != 0)
        std::snprintf(fault->message, sizeof fault->message, "%s", std::strerror(error));
    else
        info->err->format_message(info, fault->message);
    std::longjmp(fault->jump, 1);
}

// A file that ends early, or a scan whose data stops at a marker before its
// blocks are all there, would give rows the library makes up: both fail.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level != -1) return;
    const char* text = info->err->msg_code == JWRN_JPEG_EOF     ? "file is truncated"
                       : info->err->msg_code == JWRN_HIT_MARKER ? "file is corrupt: a scan ends before its data"
                                                                : nullptr;
    if (text == nullptr) return;
    JpegFault* fault = reinterpret_cast<JpegFault*>(info->err);
    std::snprintf(fault->message, sizeof fault->message, "%s", text);
    std::longjmp(fault->jump, 1);
}

}  // namespace

void InitJpegFault(JpegFault* fault) {
    jpeg_std_error(&fault->manager);
    fault->manager.error_exit = OnJpegError;
    fault->manager.emit_message = OnJpegMessage;
    fault->message[0] = '\0';
}

}  // namespace images
