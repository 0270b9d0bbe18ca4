// How the JPEG codec's parts take the library's errors: libjpeg reports a
// fatal error by longjmp, so each guarded step is a plain function over a
// plain record that holds no object with a destructor between its setjmp and
// the calls it guards. Only the JPEG codec's files include this.
#pragma once

#include <csetjmp>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace images {

struct JpegFault {
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Sets 'fault' up as the error manager of a record about to be created: a
// fatal error jumps to fault->jump with the reason in fault->message (for a
// failed write of the file, the system's reason); a file that ends early
// or a scan cut short by a marker, only warnings to the library, are fatal
// here ("file is truncated", "file is corrupt: ..."), so that no made-up
// rows come out. Cannot fail.
void InitJpegFault(JpegFault* fault);

}  // namespace images
