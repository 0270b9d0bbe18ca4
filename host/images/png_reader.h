// The PNG reader with a window of its own for interlaced images, for tests
// and fuzz targets that make it decode a file many times; the format table's
// reader (OpenPng) keeps kPngInterlacedWindow.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "image_file.h"

namespace images {

// The bytes of even rows an interlaced PNG's decoding keeps at most (the
// file is decoded once for each window of rows they allow).
constexpr std::size_t kPngInterlacedWindow = std::size_t{64} << 20;

// The PNG reader of 'file', which it owns from then on, decoding an
// interlaced image in windows of 'interlacedWindow' bytes of even rows. Null
// with the reason in 'problem' when the file cannot be read.
std::unique_ptr<ImageReader> OpenPngWindowed(std::FILE* file, Problem* problem, std::size_t interlacedWindow);

}  // namespace images
