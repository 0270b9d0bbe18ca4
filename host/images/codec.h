// What every codec's files share beyond image_file.h: the one way a codec's
// reader is opened and its writer started, behind the entry points its row
// in the format table names (formats.h: OpenReader, CreateWriter), and the
// byte order of 16-bit samples.
//
// A codec's reader is an ImageReader with Open(), which reads the file's
// header into its description; its writer an ImageWriter with Start(), which
// writes what comes before the rows. Each returns false with the reason in
// Error(), and its destructor closes the file it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "image_file.h"

namespace images {

// A 'Reader' made from 'args' and opened; null with the reason in 'problem'
// when it cannot be.
template <class Reader, class... Args>
std::unique_ptr<ImageReader> OpenCodecReader(Problem* problem, Args&&... args) {
    auto reader = std::make_unique<Reader>(std::forward<Args>(args)...);
    if (reader->Open()) return reader;
    *problem = reader->Error();
    return nullptr;
}

// A 'Writer' made from 'args' and started; null with the reason in 'problem'
// when it cannot be.
template <class Writer, class... Args>
std::unique_ptr<ImageWriter> StartCodecWriter(Problem* problem, Args&&... args) {
    auto writer = std::make_unique<Writer>(std::forward<Args>(args)...);
    if (writer->Start()) return writer;
    *problem = writer->Error();
    return nullptr;
}

// 16-bit samples as PNG and PNM store them, most significant byte first.
inline void FromBigEndian16(const unsigned char* in, uint16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(in[2 * i] << 8 | in[2 * i + 1]);
}
inline void ToBigEndian16(const uint16_t* in, unsigned char* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<unsigned char>(in[i] >> 8);
        out[2 * i + 1] = static_cast<unsigned char>(in[i] & 0xFF);
    }
}

}  // namespace images
