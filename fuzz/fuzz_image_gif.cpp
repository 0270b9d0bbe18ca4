// The host's GIF reader over any bytes (see image_reader_fuzz.h).
#include "codecs.h"
#include "fuzz/image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzStreamReader(data, size, images::OpenGif);
    return 0;
}
