// Which codecs this build carries: all four on Linux, PNM alone on Windows,
// where the format libraries are not part of the build.
#include <cstdio>

#include "codecs.h"

namespace images {

// Chooses the codec for a file type through switches whose cases depend on the platform. A Windows
// build therefore refers only to the PNM functions and links without the other format libraries. A
// type without a case reaches the shared failure path in either dispatcher, which reports it as
// unsupported and returns null.
bool TypeAvailable(FileType type) {
#ifdef _WIN32
    return type == FileType::Pnm;
#else
    (void)type;
    return true;
#endif
}

std::unique_ptr<ImageReader> OpenByType(FileType type, const std::string& path, std::FILE* file, Problem* problem) {
    switch (type) {
    case FileType::Pnm: return OpenPnm(file, problem);
#ifndef _WIN32
    case FileType::Png: return OpenPng(file, problem);
    case FileType::Jpeg: return OpenJpeg(file, problem);
    case FileType::Tiff: return OpenTiff(path, problem);
#endif
    default: break;
    }
    (void)path;
    // No codec has taken the stream at this point, so it is closed here; it may be null.
    if (file != nullptr) std::fclose(file);
    problem->Set(Fault::Unsupported, std::string(TypeName(type)) + " files are not handled by this build");
    return nullptr;
}

std::unique_ptr<ImageWriter> CreateByType(FileType type, const std::string& path, std::FILE* file,
                                          const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    switch (type) {
    case FileType::Pnm: return CreatePnm(file, desc, extras, problem);
#ifndef _WIN32
    case FileType::Png: return CreatePng(file, desc, extras, problem);
    case FileType::Jpeg: return CreateJpeg(file, desc, extras, problem);
    case FileType::Tiff: return CreateTiff(path, desc, extras, problem);
#endif
    default: break;
    }
    (void)path;
    // As in OpenByType, a stream that no writer took over is closed before the error is reported.
    if (file != nullptr) std::fclose(file);
    problem->Set(Fault::Unsupported, std::string(TypeName(type)) + " files are not handled by this build");
    return nullptr;
}

}  // namespace images
