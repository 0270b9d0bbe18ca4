// Opening files for the codecs: a file to read by its content, a file to
// write once the format table says its type holds the image.
#include <cerrno>
#include <cstring>

#include "formats.h"
#include "image_file.h"
#include "reader_limits.h"

namespace images {

namespace {

std::string NotHandled(const Format& format) {
    return std::string(format.name) + " files are not handled by this build";
}

// "; write PNG or TIFF": the lossless formats this build writes that hold
// an image like 'desc', or nothing when there are none.
std::string WriteInstead(const ImageDesc& desc) {
    const std::string list = LosslessFormatsFor(desc);
    return list.empty() ? std::string() : "; write " + list;
}

}  // namespace

std::unique_ptr<ImageReader> OpenImage(const std::string& path, Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem->Set(Fault::Unreadable, std::strerror(errno));
        return nullptr;
    }
    unsigned char head[12] = {};
    std::size_t n = std::fread(head, 1, sizeof head, file);
    // A folder opens but cannot be read: say so rather than call it empty.
    const int readError = std::ferror(file) ? errno : 0;
    const Format* format = FormatForContent(head, n);
    if (format == nullptr) {
        std::fclose(file);
        const Format* named = FormatForPath(path);
        if (n == 0 && readError)
            problem->Set(Fault::Unreadable, std::strerror(readError));
        else if (n == 0)
            problem->Set(Fault::Unreadable, "empty file");
        else if (named)
            problem->Set(Fault::Unreadable, std::string("not a ") + named->name + " file");
        else
            problem->Set(Fault::Unreadable, "not a " + FormatList(false) + " file");
        return nullptr;
    }
    if (!format->Available()) {
        std::fclose(file);
        problem->Set(Fault::Unsupported, NotHandled(*format));
        return nullptr;
    }
    std::rewind(file);
    if (format->seeks) {
        std::fclose(file);
        file = nullptr;
    }
    std::unique_ptr<ImageReader> reader = format->open(path, file, problem);
    // The readers of several pages check themselves before they decode;
    // the others have read only their header yet.
    if (reader && !WithinReaderLimits(reader->Desc().width, reader->Desc().height, reader->Pages(), problem))
        return nullptr;
    return reader;
}

bool CanWrite(const Format& format, const ImageDesc& desc, Problem* problem) {
    if (!format.Writable()) {
        problem->Set(Fault::Unsupported,
                     format.Readable() ? std::string(format.name) + " files are read, not written" + WriteInstead(desc)
                                       : NotHandled(format));
        return false;
    }
    if (desc.width <= 0 || desc.height <= 0) {
        problem->Set(Fault::Unsupported, "an image needs at least one row and one column");
        return false;
    }
    if (desc.width > kMaxWidth) {
        problem->Set(Fault::Unsupported, TooWideText());
        return false;
    }
    // A format's own largest side, checked before anything is written.
    if (const int side = format.largestSide; side > 0 && (desc.width > side || desc.height > side)) {
        problem->Set(Fault::Unsupported, std::string(format.name) + " files hold images of at most " +
                                             std::to_string(side) + " x " + std::to_string(side) + " pixels, not " +
                                             std::to_string(desc.width) + " x " + std::to_string(desc.height) +
                                             WriteInstead(desc));
        return false;
    }
    if (!format.Holds(desc.dataType)) {
        problem->Set(Fault::Unsupported, std::string(format.name) + " files cannot hold " +
                                             DataTypeName(desc.dataType) + " images" + WriteInstead(desc));
        return false;
    }
    if (desc.extraSamples > 0 && !format.HoldsAlpha(desc.dataType)) {
        if (format.alphaTypes == 0) {
            problem->Set(Fault::Unsupported, std::string(format.name) + " files cannot hold the image's alpha channel" +
                                                 WriteInstead(desc));
        } else {
            std::vector<std::string> kinds;
            for (FRMDATATYPE type : {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK})
                if (format.HoldsAlpha(type)) kinds.push_back(DataTypeName(type));
            problem->Set(Fault::Unsupported, std::string(format.name) + " files hold alpha beside " +
                                                 JoinWithOr(kinds) + " only" + WriteInstead(desc));
        }
        return false;
    }
    if (desc.extraSamples > format.extraSamples) {
        problem->Set(Fault::Unsupported, std::string(format.name) + " files hold one alpha channel, not " +
                                             std::to_string(desc.extraSamples) + " extra samples" + WriteInstead(desc));
        return false;
    }
    return true;
}

namespace {

// 'desc' at a depth 'format' stores: a format without 16-bit samples gets
// the image's 8-bit values.
ImageDesc StoredDepth(const Format& format, const ImageDesc& desc) {
    return format.depths & kDepth16 ? desc : AtMost8Bits(desc);
}

}  // namespace

std::unique_ptr<ImageWriter> CreateImage(const std::string& path, const Format& format, const ImageDesc& desc,
                                         ExtraRows* extras, Problem* problem) {
    if (!CanWrite(format, desc, problem)) return nullptr;
    // Open for reading too: a TIFF writer reads back its earlier pages' links.
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) {
        problem->Set(Fault::WriteFailed, std::strerror(errno));
        return nullptr;
    }
    return format.create(file, path, StoredDepth(format, desc), extras, problem);
}

std::unique_ptr<ImageWriter> CreateImageOn(std::FILE* file, const std::string& name, const Format& format,
                                           const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    if (!CanWrite(format, desc, problem)) {
        std::fclose(file);
        return nullptr;
    }
    return format.create(file, name, StoredDepth(format, desc), extras, problem);
}

}  // namespace images
