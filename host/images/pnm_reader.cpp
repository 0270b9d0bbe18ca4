// The PNM reader: PBM, PGM and PPM, binary (P4, P5, P6) and plain text (P1,
// P2, P3), and PAM (P7) of black and white, grey or RGB, with or without
// alpha. Any maxval from 1 to 65535: colour samples become their nearest
// 8-bit value, alpha keeps its value at the file's depth. The description
// keeps the form and maxval, for the writer to write them again.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec.h"
#include "formats.h"
#include "pnm_form.h"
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
        if (!ReadHeader()) return false;
        CountPages();
        return true;
    }

    int Pages() const override { return pages_; }

    // The next image of the stream: the rest of this one's raster is
    // skipped, then its header read.
    bool NextPage() override {
        if (file_ == nullptr || problem_ || page_ + 1 >= pages_) return false;
        if (!SkipRaster(kind_, desc_.width, desc_.height - rowsRead_, samples_ / desc_.width, maxval_)) {
            Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
            problem_.text = "page " + std::to_string(page_ + 1) + ": " + problem_.text;
            return false;
        }
        ++page_;
        int c = std::fgetc(file_);
        while (IsBlank(c)) c = std::fgetc(file_);
        std::ungetc(c, file_);
        if (!ReadHeader()) {
            problem_.text = "page " + std::to_string(page_ + 1) + ": " + problem_.text;
            return false;
        }
        CarryExtras(extras_);  // at this page's depth
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (file_ == nullptr || problem_ || rowsRead_ >= desc_.height) return false;
        if (!ReadOneRow(row)) return false;
        ++rowsRead_;
        return true;
    }

    // The usual file (binary, maxval 255, no alpha) is read a band at a
    // time, straight into the band, and reordered there.
    bool ReadBand(RowBand& band, Problem* problem) override {
        const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
        if (file_ == nullptr || problem_ || kind_ < '5' || maxval_ != 255 || samples_ != rowBytes)
            return ImageReader::ReadBand(band, problem);
        if (band.count > desc_.height - rowsRead_) {
            Fail(Fault::Unreadable, "read past the last row");
            *problem = problem_;
            return false;
        }
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(band.count);
        if (std::fread(band.rows, 1, bytes, file_) != bytes) {
            Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
            *problem = problem_;
            return false;
        }
        rowsRead_ += band.count;
        if (desc_.dataType == FRM_DATATYPE_RGB)
            SwapThreeSamples(band.rows, band.rows, static_cast<std::size_t>(band.count) * desc_.width);
        return true;
    }

private:
    // Reads the header of the image that starts here and readies the row
    // buffers for it; false with the reason.
    bool ReadHeader() {
        int p = std::fgetc(file_), kind = std::fgetc(file_);
        if (p != 'P' || kind < '1' || kind > '7') return Fail(Fault::Unreadable, "not a PNM file");
        desc_ = ImageDesc{};
        rowsRead_ = 0;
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
        desc_.format = &FindFormat("pnm");
        desc_.stored.compression = "none";
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.dataType = depth >= 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_GREY;
        desc_.extraSamples = static_cast<int>(depth) - ColourSamples(desc_.dataType);
        desc_.bitsPerSample = maxval > 255 ? 16 : 8;
        auto form = std::make_shared<PnmForm>();
        form->kind = kind == '7' ? PnmKind::Pam : kind <= '3' ? PnmKind::Plain : PnmKind::Binary;
        form->bilevel = bilevel;
        form->maxval = static_cast<int>(maxval);
        desc_.form = std::move(form);
        if (width > kMaxWidth) return Fail(Fault::Unsupported, TooWideText());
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
        // Deliver works at 16 bits exactly when deep_ holds a row, so a page
        // after a deeper one must not find that page's buffer.
        if (desc_.bitsPerSample > 8) {
            deep_.resize(samples_);
        } else {
            deep_.clear();
            pixels_.resize(samples_);
        }
        return true;
    }

    // One row of the raster, whatever the form.
    bool ReadOneRow(unsigned char* row) {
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
        // A caller that keeps the samples whole gets them at full precision,
        // which the writer's scaling to the same maxval takes back exactly.
        if (deepOut_ != nullptr) {
            const bool swap = desc_.dataType == FRM_DATATYPE_RGB;
            for (std::size_t x = 0; x < static_cast<std::size_t>(desc_.width); ++x)
                for (int c = 0; c < colour; ++c) {
                    const uint32_t v = values_[x * depth + (swap ? colour - 1 - c : c)];
                    deepOut_[x * colour + c] = static_cast<uint16_t>((v * 65535 + m / 2) / m);
                }
        }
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

    // Images one after another in the stream (the format allows several)
    // are pages. They are counted once: each header read and each raster
    // skipped, then the stream goes back to the first raster. A header that
    // cannot be read counts, so that reading every page fails at it; other
    // bytes after an image end the stream, as ever.
    void CountPages() {
        const long start = std::ftell(file_);
        if (start < 0) return;
        char kind = kind_;
        long width = desc_.width, height = desc_.height, depth = static_cast<long>(samples_ / desc_.width),
             maxval = maxval_;
        while (SkipRaster(kind, width, height, depth, maxval)) {
            int c = std::fgetc(file_);
            while (IsBlank(c)) c = std::fgetc(file_);
            if (c != 'P') break;
            c = std::fgetc(file_);
            if (c < '1' || c > '7') break;
            ++pages_;
            kind = static_cast<char>(c);
            if (kind == '7') {
                PamHeader h;
                if (!ReadPamHeader(file_, &h).empty() || h.width <= 0 || h.height <= 0 || h.depth <= 0 ||
                    h.maxval <= 0 || h.maxval > 65535)
                    break;
                width = h.width, height = h.height, depth = h.depth, maxval = h.maxval;
            } else {
                width = ReadHeaderNumber(file_);
                height = ReadHeaderNumber(file_);
                maxval = kind == '1' || kind == '4' ? 1 : ReadHeaderNumber(file_);
                depth = kind == '3' || kind == '6' ? 3 : 1;
                if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 65535 || width > kMaxWidth) break;
            }
        }
        std::clearerr(file_);
        if (std::fseek(file_, start, SEEK_SET) != 0) pages_ = 1;
    }

    // Passes over 'rows' rows of a raster; false when the file ends first.
    bool SkipRaster(char kind, long width, long rows, long depth, long maxval) {
        if (rows <= 0) return true;
        if (kind >= '4') {
            const long long rowBytes =
                kind == '4' ? (width + 7) / 8 : static_cast<long long>(width) * depth * (maxval > 255 ? 2 : 1);
            const long long bytes = rowBytes * rows;
            if (bytes > LONG_MAX || std::fseek(file_, static_cast<long>(bytes), SEEK_CUR) != 0) return false;
            return std::ftell(file_) >= 0;
        }
        const long long values = static_cast<long long>(width) * rows * depth;
        for (long long i = 0; i < values; ++i) {
            if (kind == '1') {
                int c = std::fgetc(file_);
                while (IsBlank(c)) c = std::fgetc(file_);
                if (c != '0' && c != '1') return false;
            } else if (ReadPlainNumber(file_) < 0) {
                return false;
            }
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
    int pages_ = 1, page_ = 0;
    int rowsRead_ = 0;  // of the current page
    char kind_ = 0;
    int maxval_ = 255;
    std::size_t samples_ = 0;            // samples a row
    std::vector<unsigned char> raw_;     // one row of file bytes (binary forms)
    std::vector<uint16_t> values_;       // one row of sample values
    std::vector<unsigned char> to8_;     // sample value to its nearest 8-bit value
    std::vector<unsigned char> pixels_;  // one row of 8-bit samples
    std::vector<uint16_t> deep_;         // one row of 16-bit samples, for maxval above 255
};

}  // namespace

std::unique_ptr<ImageReader> OpenPnm(const std::string&, std::FILE* file, Problem* problem) {
    return OpenCodecReader<PnmReader>(problem, file);
}

}  // namespace images
