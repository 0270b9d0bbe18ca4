// The codecs behind OpenImage and CreateImage; the format table (formats.cpp)
// names them, and the fuzz targets drive the readers directly. Each takes an
// open stream and owns it from then on. A writer is given only an image its
// format's row holds (data type, alpha, extra samples) at a depth the row
// stores: CreateImage checks the image against the row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image_file.h"

namespace images {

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

std::unique_ptr<ImageReader> OpenPnm(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreatePnm(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenPng(std::FILE* file, Problem* problem);
// The bytes of even rows an interlaced PNG's decoding keeps at most (the
// file is decoded once for each window of rows they allow); OpenPng's is
// kPngInterlacedWindow.
constexpr std::size_t kPngInterlacedWindow = std::size_t{64} << 20;
std::unique_ptr<ImageReader> OpenPngWindowed(std::FILE* file, Problem* problem, std::size_t interlacedWindow);
std::unique_ptr<ImageWriter> CreatePng(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenJpeg(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreateJpeg(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenWebP(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreateWebP(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenGif(std::FILE* file, Problem* problem);
std::unique_ptr<ImageReader> OpenBmp(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreateBmp(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
// TIFF seeks: it reads its file by name, and writes only a file that can
// seek ('name' is for its messages).
std::unique_ptr<ImageReader> OpenTiff(const std::string& path, Problem* problem);
std::unique_ptr<ImageWriter> CreateTiff(std::FILE* file, const std::string& name, const ImageDesc& desc,
                                        ExtraRows* extras, Problem* problem);

}  // namespace images
