// The host's GIF reader over any bytes (see image_reader_fuzz.h).
#include "fuzz/image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzFormatReader(data, size, "gif");
    return 0;
}
