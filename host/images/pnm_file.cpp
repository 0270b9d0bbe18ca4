// PGM and PPM, binary form, 8-bit samples (maxval 255).
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "codecs.h"

namespace images {

namespace {

// Reads one header number, skipping blanks and comments; -1 when malformed.
long ReadHeaderNumber(std::FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = std::fgetc(file);
        if (c != '#') break;
        while (c != '\n' && c != '\r' && c != EOF) c = std::fgetc(file);
    }
    if (c < '0' || c > '9') return -1;
    long value = 0;
    while (c >= '0' && c <= '9') {
        if (value > (INT_MAX - 9) / 10) return -1;
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    // Exactly one blank ends the header's last number; the samples follow.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return -1;
    return value;
}

class PnmReader final : public ImageReader {
public:
    explicit PnmReader(std::FILE* file) : file_(file) {}
    ~PnmReader() override { Close(); }

    bool Open() {
        int p = std::fgetc(file_), kind = std::fgetc(file_);
        if (p != 'P') return Fail(Fault::Unreadable, "not a PNM file");
        if (kind == '1' || kind == '4') return Fail(Fault::Unsupported, "bilevel PBM images are not handled");
        if (kind == '2' || kind == '3') return Fail(Fault::Unsupported, "plain-text PNM images are not handled");
        if (kind != '5' && kind != '6') return Fail(Fault::Unsupported, "only PGM and PPM images are handled");
        long width = ReadHeaderNumber(file_), height = ReadHeaderNumber(file_), maxval = ReadHeaderNumber(file_);
        if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 65535) return Fail(Fault::Unreadable, "malformed PNM header");
        if (maxval > 255) return Fail(Fault::Unsupported, "16-bit images are not handled");
        if (maxval != 255) return Fail(Fault::Unsupported, "PNM images with maxval other than 255 are not handled");
        desc_.type = FileType::Pnm;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.dataType = kind == '5' ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB;
        if (width > kMaxWidth) return Fail(Fault::Unsupported, "images wider than 1000000 pixels are not handled");
        pixels_.resize(static_cast<std::size_t>(width) * ColourSamples(desc_.dataType));
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (file_ == nullptr || problem_) return false;
        if (std::fread(pixels_.data(), 1, pixels_.size(), file_) != pixels_.size())
            return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
        Split(pixels_.data(), row, desc_.dataType == FRM_DATATYPE_RGB, false);
        return true;
    }

private:
    bool Fail(Fault fault, const char* text) {
        problem_.Set(fault, text);
        return false;
    }
    void Close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_;
    std::vector<unsigned char> pixels_;
};

class PnmWriter final : public ImageWriter {
public:
    PnmWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) : file_(file) {
        desc_ = desc;
        extras_ = extras;
        pixels_.resize(static_cast<std::size_t>(desc.width) * ColourSamples(desc.dataType));
    }
    ~PnmWriter() override { Close(); }

    bool Start() {
        if (std::fprintf(file_, "P%c\n%d %d\n255\n", desc_.dataType == FRM_DATATYPE_RGB ? '6' : '5', desc_.width, desc_.height) < 0)
            return Fail();
        return true;
    }

    bool WriteRow(const unsigned char* row) override {
        if (file_ == nullptr || problem_) return false;
        Join(row, pixels_.data(), 0, desc_.dataType == FRM_DATATYPE_RGB, false);
        if (std::fwrite(pixels_.data(), 1, pixels_.size(), file_) != pixels_.size()) return Fail();
        return true;
    }

    bool Finish() override {
        if (file_ == nullptr || problem_) return false;
        bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
        return ok ? true : Fail();
    }

private:
    bool Fail() {
        problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return false;
    }
    void Close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_;
    std::vector<unsigned char> pixels_;
};

}  // namespace

std::unique_ptr<ImageReader> OpenPnm(std::FILE* file, Problem* problem) {
    auto reader = std::make_unique<PnmReader>(file);
    if (!reader->Open()) {
        *problem = reader->Error();
        return nullptr;
    }
    return reader;
}

std::unique_ptr<ImageWriter> CreatePnm(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    if (desc.dataType != FRM_DATATYPE_GREY && desc.dataType != FRM_DATATYPE_RGB) {
        std::fclose(file);
        problem->Set(Fault::Unsupported, "PNM files cannot hold CMYK images");
        return nullptr;
    }
    if (desc.extraSamples > 0) {
        std::fclose(file);
        problem->Set(Fault::Unsupported, "PNM files cannot hold the image's alpha channel; write PNG or TIFF");
        return nullptr;
    }
    auto writer = std::make_unique<PnmWriter>(file, desc, extras);
    if (!writer->Start()) {
        *problem = writer->Error();
        return nullptr;
    }
    return writer;
}

}  // namespace images
