// PNM in every form: PBM, PGM and PPM, binary (P4, P5, P6) and plain text
// (P1, P2, P3), and PAM (P7) of black and white, grey or RGB, with or without
// alpha. Any maxval from 1 to 65535: colour samples become their nearest
// 8-bit value, and a writer given the input's description writes its form
// and maxval again. Alpha keeps every value at any maxval.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "codecs.h"
#include "sample_order.h"

namespace images {

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one header number, skipping blanks and comments; -1 when malformed.
long ReadHeaderNumber(std::FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        while (IsBlank(c)) c = std::fgetc(file);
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

// A number of the plain-text raster: blanks, then decimal digits, then a
// blank or the end of the file. -1 at the end of the file, -2 when malformed.
long ReadPlainNumber(std::FILE* file) {
    int c = std::fgetc(file);
    while (IsBlank(c)) c = std::fgetc(file);
    if (c == EOF) return -1;
    if (c < '0' || c > '9') return -2;
    long value = 0;
    while (c >= '0' && c <= '9') {
        if (value > 65535) return -2;
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    if (c != EOF && !IsBlank(c)) return -2;
    return value;
}

// What a PAM header says. 'tupleType' is empty when the header names none.
struct PamHeader {
    long width = -1, height = -1, depth = -1, maxval = -1;
    std::string tupleType;
};

// Reads a PAM header after its "P7": lines of KEY VALUE up to ENDHDR.
// Empty on success, else the reason.
std::string ReadPamHeader(std::FILE* file, PamHeader* h) {
    if (std::fgetc(file) != '\n') return "malformed PAM header";
    for (;;) {
        std::string line;
        int c;
        while ((c = std::fgetc(file)) != '\n') {
            if (c == EOF) return "PAM header is cut short";
            if (line.size() >= 1024) return "malformed PAM header: a line is too long";
            line.push_back(static_cast<char>(c));
        }
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        if (start == line.size() || line[start] == '#') continue;
        std::size_t keyEnd = start;
        while (keyEnd < line.size() && !IsBlank(line[keyEnd])) ++keyEnd;
        const std::string key = line.substr(start, keyEnd - start);
        std::size_t valueStart = keyEnd, valueEnd = line.size();
        while (valueStart < valueEnd && IsBlank(line[valueStart])) ++valueStart;
        while (valueEnd > valueStart && IsBlank(line[valueEnd - 1])) --valueEnd;
        const std::string value = line.substr(valueStart, valueEnd - valueStart);
        if (key == "ENDHDR") return "";
        if (key == "TUPLTYPE") {
            // Repeated TUPLTYPE lines join into one type, as the format allows.
            if (!h->tupleType.empty()) h->tupleType += ' ';
            h->tupleType += value;
            continue;
        }
        long* field = key == "WIDTH"    ? &h->width
                      : key == "HEIGHT" ? &h->height
                      : key == "DEPTH"  ? &h->depth
                      : key == "MAXVAL" ? &h->maxval
                                        : nullptr;
        if (field == nullptr) return "malformed PAM header: unknown field '" + key.substr(0, 32) + "'";
        long number = 0;
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
            return "malformed PAM header: " + key + " is not a number";
        for (char d : value) number = number * 10 + (d - '0');
        *field = number;
    }
}

class PnmReader final : public ImageReader {
public:
    explicit PnmReader(std::FILE* file) : file_(file) {}
    ~PnmReader() override { Close(); }

    bool Open() {
        int p = std::fgetc(file_), kind = std::fgetc(file_);
        if (p != 'P' || kind < '1' || kind > '7') return Fail(Fault::Unreadable, "not a PNM file");
        kind_ = static_cast<char>(kind);
        long width = -1, height = -1, maxval = 1, depth = 1;
        bool bilevel = kind == '1' || kind == '4';
        if (kind == '7') {
            PamHeader h;
            std::string error = ReadPamHeader(file_, &h);
            if (!error.empty()) return Fail(Fault::Unreadable, error);
            if (h.width <= 0 || h.height <= 0 || h.depth <= 0 || h.maxval <= 0 || h.maxval > 65535)
                return Fail(Fault::Unreadable,
                            "malformed PAM header: WIDTH, HEIGHT, DEPTH or MAXVAL missing or out of range");
            width = h.width;
            height = h.height;
            maxval = h.maxval;
            depth = h.depth;
            if (!ReadTupleType(h.tupleType, depth, maxval, &bilevel)) return false;
        } else {
            width = ReadHeaderNumber(file_);
            height = ReadHeaderNumber(file_);
            if (!bilevel) maxval = ReadHeaderNumber(file_);
            if (kind == '3' || kind == '6') depth = 3;
            if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 65535)
                return Fail(Fault::Unreadable, "malformed PNM header");
        }
        desc_.type = FileType::Pnm;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.dataType = depth >= 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_GREY;
        desc_.extraSamples = static_cast<int>(depth) - ColourSamples(desc_.dataType);
        desc_.bitsPerSample = maxval > 255 ? 16 : 8;
        desc_.pnmForm = kind == '7' ? PnmForm::Pam : kind <= '3' ? PnmForm::Plain : PnmForm::Binary;
        desc_.pnmBilevel = bilevel;
        desc_.pnmMaxval = static_cast<int>(maxval);
        if (width > kMaxWidth) return Fail(Fault::Unsupported, "images wider than 1000000 pixels are not handled");
        maxval_ = static_cast<int>(maxval);
        samples_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
        // The nearest 8-bit value of every sample value the file may hold.
        to8_.resize(static_cast<std::size_t>(maxval_) + 1);
        for (uint32_t v = 0; v <= static_cast<uint32_t>(maxval_); ++v)
            to8_[v] = static_cast<unsigned char>((v * 255 + static_cast<uint32_t>(maxval_) / 2) / maxval_);
        const std::size_t sampleBytes = maxval_ > 255 ? 2 : 1;
        if (kind == '4')
            raw_.resize((static_cast<std::size_t>(width) + 7) / 8);
        else if (kind >= '5')
            raw_.resize(samples_ * sampleBytes);
        values_.resize(samples_);
        if (desc_.bitsPerSample > 8)
            deep_.resize(samples_);
        else
            pixels_.resize(samples_);
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (file_ == nullptr || problem_) return false;
        if (kind_ == '4') return ReadPackedBits(row);
        if (kind_ == '1') return ReadPlainBits(row);
        if (kind_ >= '5') {
            if (std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size())
                return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
            // The usual file, 8-bit samples at maxval 255, goes straight to the row.
            if (maxval_ == 255) {
                Split(raw_.data(), row, desc_.dataType == FRM_DATATYPE_RGB, false);
                return true;
            }
            if (maxval_ > 255)
                FromBigEndian16(raw_.data(), values_.data(), samples_);
            else
                for (std::size_t i = 0; i < samples_; ++i) values_[i] = raw_[i];
        } else {
            for (std::size_t i = 0; i < samples_; ++i) {
                long v = ReadPlainNumber(file_);
                if (v == -1)
                    return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
                if (v < 0 || v > 65535) return Fail(Fault::Unreadable, "malformed sample in a plain PNM file");
                values_[i] = static_cast<uint16_t>(v);
            }
        }
        return Deliver(row);
    }

    // The usual file (binary, maxval 255, no alpha) is read a band at a
    // time, straight into the band, and reordered there.
    bool ReadBand(RowBand& band, Problem* problem) override {
        const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
        if (file_ == nullptr || problem_ || kind_ < '5' || maxval_ != 255 || samples_ != rowBytes)
            return ImageReader::ReadBand(band, problem);
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(band.count);
        if (std::fread(band.rows, 1, bytes, file_) != bytes) {
            Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
            *problem = problem_;
            return false;
        }
        if (desc_.dataType == FRM_DATATYPE_RGB)
            SwapThreeSamples(band.rows, band.rows, static_cast<std::size_t>(band.count) * desc_.width);
        return true;
    }

private:
    // Checks the PAM tuple type against the depth; false with the reason.
    bool ReadTupleType(const std::string& type, long depth, long maxval, bool* bilevel) {
        struct Known {
            const char* name;
            long depth;
        } const known[] = {{"BLACKANDWHITE", 1}, {"BLACKANDWHITE_ALPHA", 2},
                           {"GRAYSCALE", 1},     {"GRAYSCALE_ALPHA", 2},
                           {"RGB", 3},           {"RGB_ALPHA", 4}};
        if (type.empty()) {
            // No tuple type: grey or RGB by the depth alone.
            if (depth == 1 || depth == 3) return true;
            return Fail(Fault::Unsupported,
                        "PAM images of depth " + std::to_string(depth) + " without a tuple type are not handled");
        }
        for (const Known& k : known) {
            if (type != k.name) continue;
            if (depth != k.depth)
                return Fail(Fault::Unreadable,
                            "PAM depth " + std::to_string(depth) + " does not fit tuple type " + type);
            *bilevel = type.rfind("BLACKANDWHITE", 0) == 0 && maxval == 1;
            return true;
        }
        return Fail(Fault::Unsupported, "PAM tuple type '" + type.substr(0, 40) + "' is not handled");
    }

    // Scales the row's sample values to the frame row (and extras), refusing
    // a value above the maxval.
    bool Deliver(unsigned char* row) {
        // At maxval 65535 every value is in range and already a 16-bit sample.
        if (maxval_ == 65535) {
            Split16(values_.data(), row, desc_.dataType == FRM_DATATYPE_RGB);
            return true;
        }
        const uint32_t m = static_cast<uint32_t>(maxval_);
        for (std::size_t i = 0; i < samples_; ++i)
            if (values_[i] > m)
                return Fail(Fault::Unreadable, "a sample is larger than the file's maxval " + std::to_string(m));
        if (deep_.empty()) {
            for (std::size_t i = 0; i < samples_; ++i) pixels_[i] = to8_[values_[i]];
            Split(pixels_.data(), row, desc_.dataType == FRM_DATATYPE_RGB, false);
            return true;
        }
        // Colour samples as the 16-bit value of their nearest 8-bit value, so
        // that the row gets exactly that; extra samples at full precision.
        const int depth = ColourSamples(desc_.dataType) + desc_.extraSamples;
        const int colour = ColourSamples(desc_.dataType);
        for (std::size_t i = 0; i < samples_; ++i) {
            const uint32_t v = values_[i];
            deep_[i] = static_cast<int>(i % depth) < colour ? To16Bit(to8_[v])
                                                            : static_cast<uint16_t>((v * 65535 + m / 2) / m);
        }
        Split16(deep_.data(), row, desc_.dataType == FRM_DATATYPE_RGB);
        return true;
    }

    // P4: eight pixels a byte, the first in the high bit, 1 for black.
    bool ReadPackedBits(unsigned char* row) {
        if (std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size())
            return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
        for (int x = 0; x < desc_.width; ++x) row[x] = (raw_[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
        return true;
    }

    // P1: a '0' or '1' a pixel, blanks allowed between them, 1 for black.
    bool ReadPlainBits(unsigned char* row) {
        for (int x = 0; x < desc_.width; ++x) {
            int c = std::fgetc(file_);
            while (IsBlank(c)) c = std::fgetc(file_);
            if (c == EOF)
                return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
            if (c != '0' && c != '1') return Fail(Fault::Unreadable, "malformed pixel in a plain PBM file");
            row[x] = c == '1' ? 0 : 255;
        }
        return true;
    }

    bool Fail(Fault fault, const std::string& text) {
        problem_.Set(fault, text);
        return false;
    }
    void Close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_;
    char kind_ = 0;
    int maxval_ = 255;
    std::size_t samples_ = 0;            // samples a row
    std::vector<unsigned char> raw_;     // one row of file bytes (binary forms)
    std::vector<uint16_t> values_;       // one row of sample values
    std::vector<unsigned char> to8_;     // sample value to its nearest 8-bit value
    std::vector<unsigned char> pixels_;  // one row of 8-bit samples
    std::vector<uint16_t> deep_;         // one row of 16-bit samples, for maxval above 255
};

class PnmWriter final : public ImageWriter {
public:
    PnmWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) : file_(file) {
        desc_ = desc;
        extras_ = extras;
        // A bilevel input's result is black and white again; PGM and PPM hold
        // no alpha, so an image with alpha is written as PAM.
        bilevel_ = desc.pnmBilevel && desc.dataType == FRM_DATATYPE_GREY;
        form_ = desc.extraSamples > 0 ? PnmForm::Pam : desc.pnmForm;
        const bool deep = desc.bitsPerSample > 8;
        maxval_ = bilevel_ ? 1 : desc.pnmMaxval;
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
        if (form_ == PnmForm::Pam) {
            const char* tuple = bilevel_ ? (alpha ? "BLACKANDWHITE_ALPHA" : "BLACKANDWHITE")
                                : rgb    ? (alpha ? "RGB_ALPHA" : "RGB")
                                         : (alpha ? "GRAYSCALE_ALPHA" : "GRAYSCALE");
            written =
                std::fprintf(file_, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n", desc_.width,
                             desc_.height, ColourSamples(desc_.dataType) + desc_.extraSamples, maxval_, tuple);
        } else {
            const bool plain = form_ == PnmForm::Plain;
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
        if (bilevel_ && form_ != PnmForm::Pam) return WriteBits(row);
        if (!deep_.empty())
            Join16(row, deep_.data(), keep, swap);
        else
            Join(row, pixels_.data(), keep, swap, false);
        if (bilevel_ && !BlackAndWhite(row)) return false;
        if (form_ == PnmForm::Plain) return WritePlain();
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
        return !bilevel_ && form_ != PnmForm::Plain && maxval_ == 255 && deep_.empty() && desc_.extraSamples == 0 &&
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
        if (form_ == PnmForm::Plain) {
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
    PnmForm form_ = PnmForm::Binary;
    int maxval_ = 255;
    std::size_t samples_ = 0;
    uint16_t from8_[256] = {};           // an 8-bit value at this file's maxval
    std::vector<unsigned char> pixels_;  // one row of 8-bit samples
    std::vector<uint16_t> deep_;         // one row of 16-bit samples, for maxval above 255
    std::vector<unsigned char> bytes_;   // one row as written
    std::string text_;                   // one row of a plain file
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
    auto writer = std::make_unique<PnmWriter>(file, desc, extras);
    if (!writer->Start()) {
        *problem = writer->Error();
        return nullptr;
    }
    return writer;
}

}  // namespace images
