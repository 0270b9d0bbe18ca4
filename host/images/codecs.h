// The codecs behind OpenImage and CreateImage; the format table (formats.cpp)
// names them, and the fuzz targets drive the readers directly. Each takes an open stream and owns it from then on.
#pragma once

#include <cstdio>

#include "image_file.h"

namespace images {

std::unique_ptr<ImageReader> OpenPnm(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreatePnm(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenPng(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreatePng(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
std::unique_ptr<ImageReader> OpenJpeg(std::FILE* file, Problem* problem);
std::unique_ptr<ImageWriter> CreateJpeg(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem);
// TIFF needs a seekable file and opens it by name.
std::unique_ptr<ImageReader> OpenTiff(const std::string& path, Problem* problem);
std::unique_ptr<ImageWriter> CreateTiff(const std::string& path, const ImageDesc& desc, ExtraRows* extras, Problem* problem);

}  // namespace images
