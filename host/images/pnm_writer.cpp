// The PNM writer: the input's form (binary, plain text or PAM) and maxval
// again, black and white when the input was, and PAM for an image with
// alpha, which PGM and PPM cannot hold.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec.h"
#include "pnm_form.h"
#include "sample_order.h"

namespace images {

namespace {

class PnmWriter final : public ImageWriter {
public:
    PnmWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) : file_(file) {
        desc_ = desc;
        extras_ = extras;
        // A bilevel input's result is black and white again; PGM and PPM hold
        // no alpha, so an image with alpha is written as PAM.
        const PnmForm* form = FormOf<PnmForm>(desc);
        const PnmForm kept = form != nullptr ? *form : PnmForm();
        bilevel_ = kept.bilevel && desc.dataType == FRM_DATATYPE_GREY;
        form_ = desc.extraSamples > 0 ? PnmKind::Pam : kept.kind;
        const bool deep = desc.bitsPerSample > 8;
        maxval_ = bilevel_ ? 1 : kept.maxval;
        if (maxval_ <= 0 || (maxval_ > 255) != deep) maxval_ = deep ? 65535 : 255;
        samples_ = static_cast<std::size_t>(desc.width) * (ColourSamples(desc.dataType) + desc.extraSamples);
        if (maxval_ > 255) deep_.resize(samples_);
        pixels_.resize(samples_);
        for (uint32_t b = 0; b < 256; ++b)
            from8_[b] = static_cast<uint16_t>((b * static_cast<uint32_t>(maxval_) + 127) / 255);
    }
    ~PnmWriter() override { Close(); }

    bool Start() {
        const bool rgb = desc_.dataType == FRM_DATATYPE_RGB, alpha = desc_.extraSamples > 0;
        int written;
        if (form_ == PnmKind::Pam) {
            const char* tuple = bilevel_ ? (alpha ? "BLACKANDWHITE_ALPHA" : "BLACKANDWHITE")
                                : rgb    ? (alpha ? "RGB_ALPHA" : "RGB")
                                         : (alpha ? "GRAYSCALE_ALPHA" : "GRAYSCALE");
            written =
                std::fprintf(file_, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n", desc_.width,
                             desc_.height, ColourSamples(desc_.dataType) + desc_.extraSamples, maxval_, tuple);
        } else {
            const bool plain = form_ == PnmKind::Plain;
            const char kind = bilevel_ ? (plain ? '1' : '4') : rgb ? (plain ? '3' : '6') : (plain ? '2' : '5');
            written = bilevel_ ? std::fprintf(file_, "P%c\n%d %d\n", kind, desc_.width, desc_.height)
                               : std::fprintf(file_, "P%c\n%d %d\n%d\n", kind, desc_.width, desc_.height, maxval_);
        }
        return written >= 0 || Fail();
    }

    bool WriteRow(const unsigned char* row) override {
        if (file_ == nullptr || problem_) return false;
        const bool swap = desc_.dataType == FRM_DATATYPE_RGB;
        const int keep = desc_.extraSamples;
        if (bilevel_ && form_ != PnmKind::Pam) return WriteBits(row);
        if (!deep_.empty())
            Join16(row, deep_.data(), keep, swap);
        else
            Join(row, pixels_.data(), keep, swap, false);
        if (bilevel_ && !BlackAndWhite(row)) return false;
        if (form_ == PnmKind::Plain) return WritePlain();
        if (maxval_ == 255) return Put(pixels_.data(), pixels_.size());
        bytes_.resize(samples_ * (maxval_ > 255 ? 2 : 1));
        if (maxval_ > 255) {
            if (maxval_ != 65535)
                for (std::size_t i = 0; i < samples_; ++i) deep_[i] = Scale16(deep_[i]);
            ToBigEndian16(deep_.data(), bytes_.data(), samples_);
        } else {
            for (std::size_t i = 0; i < samples_; ++i) bytes_[i] = static_cast<unsigned char>(from8_[pixels_[i]]);
        }
        return Put(bytes_.data(), bytes_.size());
    }

    // The usual file (binary, maxval 255, no alpha) is reordered a band at a
    // time on several threads, in place, and written a band at a time.
    int ParallelBandRows() const override { return Raw8() ? 1 : 0; }

    bool EncodeBand(RowBand& band, Problem*) override {
        if (desc_.dataType == FRM_DATATYPE_RGB)
            SwapThreeSamples(band.rows, band.rows, static_cast<std::size_t>(band.count) * desc_.width);
        return true;
    }

    bool CommitBand(RowBand& band, Problem* problem) override {
        if (!Raw8()) return ImageWriter::CommitBand(band, problem);
        if (file_ == nullptr || problem_ || !Put(band.rows, samples_ * static_cast<std::size_t>(band.count))) {
            *problem = problem_;
            return false;
        }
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
    bool Raw8() const {
        return !bilevel_ && form_ != PnmKind::Plain && maxval_ == 255 && deep_.empty() && desc_.extraSamples == 0 &&
               samples_ == static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
    }

    // A 16-bit sample at this file's maxval.
    uint16_t Scale16(uint32_t v) const {
        const uint32_t m = static_cast<uint32_t>(maxval_);
        return m == 65535 ? static_cast<uint16_t>(v) : static_cast<uint16_t>((v * m + 32767) / 65535);
    }

    // A bilevel file holds black and white only: any other level in the
    // result cannot be written, and the run fails rather than guess.
    bool BlackAndWhite(const unsigned char* row) {
        for (int x = 0; x < desc_.width; ++x)
            if (row[x] != 0 && row[x] != 255) {
                problem_.Set(Fault::Unsupported,
                             "the result holds grey levels, which a black-and-white PBM or PAM file cannot hold; "
                             "write PGM or PNG");
                return false;
            }
        return true;
    }

    bool WriteBits(const unsigned char* row) {
        if (!BlackAndWhite(row)) return false;
        if (form_ == PnmKind::Plain) {
            text_.clear();
            for (int x = 0; x < desc_.width; ++x) {
                text_.push_back(row[x] == 0 ? '1' : '0');
                if (x % 70 == 69 || x + 1 == desc_.width) text_.push_back('\n');
            }
            return Put(text_.data(), text_.size());
        }
        bytes_.assign((static_cast<std::size_t>(desc_.width) + 7) / 8, 0);
        for (int x = 0; x < desc_.width; ++x)
            if (row[x] == 0) bytes_[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        return Put(bytes_.data(), bytes_.size());
    }

    // Plain text: decimal samples, lines of at most 70 characters.
    bool WritePlain() {
        text_.clear();
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < samples_; ++i) {
            const unsigned v = deep_.empty() ? from8_[pixels_[i]] : Scale16(deep_[i]);
            char number[8];
            const int n = std::snprintf(number, sizeof number, "%u", v);
            if (text_.size() > lineStart && text_.size() - lineStart + 1 + n > 70) {
                text_.push_back('\n');
                lineStart = text_.size();
            } else if (text_.size() > lineStart) {
                text_.push_back(' ');
            }
            text_.append(number, static_cast<std::size_t>(n));
        }
        text_.push_back('\n');
        return Put(text_.data(), text_.size());
    }

    bool Put(const void* data, std::size_t size) { return std::fwrite(data, 1, size, file_) == size || Fail(); }
    bool Fail() {
        problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return false;
    }
    void Close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_;
    bool bilevel_ = false;
    PnmKind form_ = PnmKind::Binary;
    int maxval_ = 255;
    std::size_t samples_ = 0;
    uint16_t from8_[256] = {};           // an 8-bit value at this file's maxval
    std::vector<unsigned char> pixels_;  // one row of 8-bit samples
    std::vector<uint16_t> deep_;         // one row of 16-bit samples, for maxval above 255
    std::vector<unsigned char> bytes_;   // one row as written
    std::string text_;                   // one row of a plain file
};

}  // namespace

std::unique_ptr<ImageWriter> CreatePnm(std::FILE* file, const std::string&, const ImageDesc& desc, ExtraRows* extras,
                                       Problem* problem) {
    return StartCodecWriter<PnmWriter>(problem, file, desc, extras);
}

}  // namespace images
