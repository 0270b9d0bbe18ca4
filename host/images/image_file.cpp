// What every codec shares: sample splitting, the extra-row queue, file types
// by name and by content, and opening files for the codecs.
#include "image_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "codecs.h"

namespace images {

namespace {

// Copies the colour samples of 'width' pixels, a pixel every 'inStep' bytes
// of 'in' to one every 'outStep' bytes of 'out', reversing their order when
// 'swap' (RGB files against the frame's blue, green, red) and inverting them
// when 'invert'. The usual cases, a plain copy and a three-byte swap, get
// loops of their own: on large files this is most of the host's own work.
void CopyColour(const unsigned char* in, int inStep, unsigned char* out, int outStep, int colour, std::size_t width,
                bool swap, bool invert) {
    if (!invert && !(swap && colour > 1) && inStep == colour && outStep == colour) {
        std::memcpy(out, in, width * static_cast<std::size_t>(colour));
        return;
    }
    if (!invert && swap && colour == 3) {
        for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
            unsigned char first = in[0];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = first;
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
        for (int c = 0; c < colour; ++c) {
            unsigned char v = in[swap ? colour - 1 - c : c];
            out[c] = invert ? static_cast<unsigned char>(255 - v) : v;
        }
    }
}

}  // namespace

int ColourSamples(int dataType) {
    return dataType == 3 ? 3 : dataType == 4 ? 4 : 1;
}

void ExtraRows::Push(const unsigned char* samples, std::size_t bytes) {
    rows_.emplace_back(samples, samples + bytes);
}

bool ExtraRows::Pop(unsigned char* out, std::size_t bytes) {
    if (rows_.empty()) return false;
    std::vector<unsigned char>& front = rows_.front();
    std::memcpy(out, front.data(), std::min(bytes, front.size()));
    rows_.pop_front();
    return true;
}

void ImageReader::Split(const unsigned char* pixels, unsigned char* row, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + extra;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    if (extras_ != nullptr && extra > 0) extraRow_.resize(width * extra);
    CopyColour(pixels, step, row, colour, colour, width, swap, invert);
    if (extras_ != nullptr && extra > 0) {
        for (std::size_t x = 0; x < width; ++x) std::memcpy(&extraRow_[x * extra], pixels + x * step + colour, extra);
        extras_->Push(extraRow_.data(), extraRow_.size());
    }
}

void ImageWriter::Join(const unsigned char* row, unsigned char* pixels, int keepExtras, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + keepExtras;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    bool haveExtras = false;
    if (extra > 0) {
        extraRow_.resize(width * extra);
        haveExtras = extras_ != nullptr && extras_->Pop(extraRow_.data(), extraRow_.size());
    }
    CopyColour(row, colour, pixels, step, colour, width, swap, invert);
    for (std::size_t x = 0; x < width && keepExtras > 0; ++x) {
        unsigned char* p = pixels + x * step + colour;
        for (int e = 0; e < keepExtras; ++e) p[e] = haveExtras ? extraRow_[x * extra + e] : 255;
    }
}

std::optional<FileType> TypeFromExtension(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return FileType::Png;
    if (ext == "tif" || ext == "tiff") return FileType::Tiff;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return FileType::Jpeg;
    if (ext == "pnm" || ext == "pgm" || ext == "ppm") return FileType::Pnm;
    return std::nullopt;
}

const char* TypeName(FileType type) {
    switch (type) {
    case FileType::Png: return "PNG";
    case FileType::Tiff: return "TIFF";
    case FileType::Jpeg: return "JPEG";
    case FileType::Pnm: return "PNM";
    }
    return "?";
}

const char* TypeExtension(FileType type) {
    switch (type) {
    case FileType::Png: return ".png";
    case FileType::Tiff: return ".tif";
    case FileType::Jpeg: return ".jpg";
    case FileType::Pnm: return ".pnm";
    }
    return "";
}

namespace {

// The type that a file's first bytes announce.
std::optional<FileType> TypeFromSignature(const unsigned char* b, std::size_t n) {
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return FileType::Png;
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                   std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0))
        return FileType::Tiff;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return FileType::Jpeg;
    if (n >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return FileType::Pnm;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<ImageReader> OpenImage(const std::string& path, Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem->Set(Fault::Unreadable, std::strerror(errno));
        return nullptr;
    }
    unsigned char head[8] = {};
    std::size_t n = std::fread(head, 1, sizeof head, file);
    // A folder opens but cannot be read: say so rather than call it empty.
    const int readError = std::ferror(file) ? errno : 0;
    std::optional<FileType> type = TypeFromSignature(head, n);
    if (!type) {
        std::fclose(file);
        std::optional<FileType> named = TypeFromExtension(path);
        if (n == 0 && readError) problem->Set(Fault::Unreadable, std::strerror(readError));
        else if (n == 0) problem->Set(Fault::Unreadable, "empty file");
        else if (named) problem->Set(Fault::Unreadable, std::string("not a ") + TypeName(*named) + " file");
        else problem->Set(Fault::Unreadable, "not a PNG, TIFF, JPEG or PNM file");
        return nullptr;
    }
    if (!TypeAvailable(*type)) {
        std::fclose(file);
        problem->Set(Fault::Unsupported, std::string(TypeName(*type)) + " files are not handled by this build");
        return nullptr;
    }
    std::rewind(file);
    if (*type == FileType::Tiff) {
        std::fclose(file);
        file = nullptr;
    }
    return OpenByType(*type, path, file, problem);
}

std::unique_ptr<ImageWriter> CreateImage(const std::string& path, FileType type, const ImageDesc& desc,
                                         ExtraRows* extras, Problem* problem) {
    if (!TypeAvailable(type)) {
        problem->Set(Fault::Unsupported, std::string(TypeName(type)) + " files are not handled by this build");
        return nullptr;
    }
    if (desc.width <= 0 || desc.height <= 0) {
        problem->Set(Fault::Unsupported, "an image needs at least one row and one column");
        return nullptr;
    }
    if (type == FileType::Tiff) return CreateByType(type, path, nullptr, desc, extras, problem);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        problem->Set(Fault::WriteFailed, std::strerror(errno));
        return nullptr;
    }
    return CreateByType(type, path, file, desc, extras, problem);
}

}  // namespace images
