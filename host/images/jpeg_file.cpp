// JPEG through libjpeg: grey, RGB and CMYK, 8-bit. CMYK files written with
// the Adobe marker store inverted samples (255 - ink); rows are turned back
// into ink on reading, and written the way the input file had them.
//
// Rows are decoded straight into the frame's layout (the library gives blue,
// green, red), many a call, from reads of a quarter of a megabyte: the
// library's fast Huffman decoder runs only while a good part of a block's
// worst case is in its buffer. Files are written in restart intervals
// encoded apart (jpeg_intervals.h), on several threads when the host hands
// bands over, and the same bytes when it hands rows.
//
// Each guarded step is a plain function over a plain record (jpeg_fault.h).
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <jerror.h>

#include "codec.h"
#include "formats.h"
#include "jpeg_form.h"
#include "jpeg_fault.h"
#include "jpeg_intervals.h"
#include "jpeg_metadata.h"

namespace images {

namespace {

constexpr int kDefaultJpegQuality = 95;

// The file read in large pieces. Like the library's own reader of a FILE,
// it ends a file that stops early with EOI after a warning, which the fault
// record turns into "file is truncated".
constexpr std::size_t kReadPiece = std::size_t{256} << 10;

struct JpegSource {
    jpeg_source_mgr manager;
    std::FILE* file;
    JOCTET* buffer;
    bool started;
};

struct JpegRead {
    jpeg_decompress_struct info;
    JpegFault fault;
    JpegSource source;
    std::FILE* file;
    bool created;
};

JpegSource* SourceOf(j_decompress_ptr info) { return &static_cast<JpegRead*>(info->client_data)->source; }

void StartInput(j_decompress_ptr info) { SourceOf(info)->started = false; }

boolean FillInput(j_decompress_ptr info) {
    JpegSource* s = SourceOf(info);
    std::size_t got = std::fread(s->buffer, 1, kReadPiece, s->file);
    if (got == 0) {
        if (!s->started) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        got = 2;
    }
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = got;
    s->started = true;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long bytes) {
    JpegSource* s = SourceOf(info);
    if (bytes <= 0) return;
    while (static_cast<std::size_t>(bytes) > s->manager.bytes_in_buffer) {
        bytes -= static_cast<long>(s->manager.bytes_in_buffer);
        FillInput(info);
    }
    s->manager.next_input_byte += bytes;
    s->manager.bytes_in_buffer -= static_cast<std::size_t>(bytes);
}

void EndInput(j_decompress_ptr) {}

void UseSource(JpegRead* r) {
    JpegSource& s = r->source;
    r->info.client_data = r;
    s.file = r->file;
    s.buffer = static_cast<JOCTET*>(
        (*r->info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&r->info), JPOOL_PERMANENT, kReadPiece));
    s.manager.init_source = StartInput;
    s.manager.fill_input_buffer = FillInput;
    s.manager.skip_input_data = SkipInput;
    s.manager.resync_to_restart = jpeg_resync_to_restart;
    s.manager.term_source = EndInput;
    s.manager.bytes_in_buffer = 0;
    s.manager.next_input_byte = nullptr;
    r->info.src = &s.manager;
}

// A progressive file's scans each cover the whole image, so the library
// holds every coefficient of it until the last scan: 128 bytes an 8 x 8
// block of each component after subsampling, about 2 bytes a sample. Rows
// are still taken band by band, so this buffer is the only whole-image one.
// A header alone may claim 65500 x 65500 pixels; beyond this much the file
// is refused rather than have the library ask for (and zero) gigabytes.
constexpr unsigned long long kMaxCoefficientBytes =
    sizeof(void*) > 4 ? 4ull << 30 : 1ull << 30;  // 4 GiB; 1 GiB in a 32-bit process

struct JpegHeader {
    int width, height, inverted, precision;
    FRMDATATYPE dataType;
    unsigned long long coefficientBytes;  // a progressive file's coefficient buffer; 0 for a sequential one
};

bool JpegReadHeader(JpegRead* r, JpegHeader* h) {
    InitJpegFault(&r->fault);
    r->info.err = &r->fault.manager;
    if (setjmp(r->fault.jump)) return false;
    jpeg_create_decompress(&r->info);
    r->created = true;
    UseSource(r);
    KeepJpegMetadataSegments(&r->info);
    jpeg_read_header(&r->info, TRUE);
    h->precision = r->info.data_precision;
    if (h->precision != 8) return true;
    switch (r->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        r->info.out_color_space = JCS_GRAYSCALE;
        h->dataType = FRM_DATATYPE_GREY;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        r->info.out_color_space = JCS_CMYK;
        h->dataType = FRM_DATATYPE_CMYK;
        break;
    default:
        r->info.out_color_space = JCS_EXT_BGR;
        h->dataType = FRM_DATATYPE_RGB;
        break;
    }
    h->inverted = h->dataType == FRM_DATATYPE_CMYK && r->info.saw_Adobe_marker;
    h->coefficientBytes = 0;
    if (r->info.progressive_mode) {
        for (int c = 0; c < r->info.num_components; ++c)
            h->coefficientBytes += static_cast<unsigned long long>(r->info.comp_info[c].width_in_blocks) *
                                   r->info.comp_info[c].height_in_blocks * sizeof(JBLOCK);
        if (h->coefficientBytes > kMaxCoefficientBytes) return true;
    }
    jpeg_start_decompress(&r->info);
    h->width = static_cast<int>(r->info.output_width);
    h->height = static_cast<int>(r->info.output_height);
    return true;
}

// Reads 'count' rows into rows[0] .. rows[count - 1].
bool JpegReadRows(JpegRead* r, JSAMPROW* rows, int count) {
    if (setjmp(r->fault.jump)) return false;
    JDIMENSION done = 0;
    while (done < static_cast<JDIMENSION>(count)) {
        const JDIMENSION got = jpeg_read_scanlines(&r->info, rows + done, static_cast<JDIMENSION>(count) - done);
        if (got == 0) {
            std::snprintf(r->fault.message, sizeof r->fault.message, "file is truncated");
            return false;
        }
        done += got;
    }
    return true;
}

bool JpegReadEnd(JpegRead* r) {
    if (setjmp(r->fault.jump)) return false;
    jpeg_finish_decompress(&r->info);
    return true;
}

void JpegReadClose(JpegRead* r) {
    if (r->created) jpeg_destroy_decompress(&r->info);
    r->created = false;
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
}

// Frame CMYK is ink; a file with the Adobe marker stores 255 - ink.
void InvertSamples(unsigned char* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<unsigned char>(255 - samples[i]);
}

// The file's colour space, with its chroma sampling where it has one.
std::string JpegColourName(const jpeg_decompress_struct& info) {
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: return "grey";
    case JCS_RGB: return "RGB";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCCK (CMYK)";
    case JCS_YCbCr: {
        if (info.num_components < 3) return "YCbCr";
        const int h = info.comp_info[0].h_samp_factor / std::max(1, info.comp_info[1].h_samp_factor);
        const int v = info.comp_info[0].v_samp_factor / std::max(1, info.comp_info[1].v_samp_factor);
        return h == 1 && v == 1   ? "YCbCr 4:4:4"
               : h == 2 && v == 1 ? "YCbCr 4:2:2"
               : h == 2 && v == 2 ? "YCbCr 4:2:0"
                                  : "YCbCr";
    }
    default: return "colour space " + std::to_string(static_cast<int>(info.jpeg_color_space));
    }
}

class JpegReader final : public ImageReader {
public:
    explicit JpegReader(std::FILE* file) { record_.file = file; }
    ~JpegReader() override { JpegReadClose(&record_); }

    bool Open() {
        JpegHeader h{};
        if (!JpegReadHeader(&record_, &h)) return Fail(Fault::Unreadable);
        if (h.precision != 8)
            return Fail(Fault::Unsupported, "JPEG files with other than 8-bit samples are not handled");
        if (h.coefficientBytes > kMaxCoefficientBytes) {
            const std::string text = "a progressive JPEG of " + std::to_string(record_.info.image_width) + "x" +
                                     std::to_string(record_.info.image_height) + " pixels needs " +
                                     std::to_string(h.coefficientBytes >> 20) + " MB to decode, more than the " +
                                     std::to_string(kMaxCoefficientBytes >> 20) + " MB handled";
            return Fail(Fault::Unsupported, text.c_str());
        }
        desc_.format = &FindFormat("jpeg");
        desc_.stored.compression = record_.info.progressive_mode ? "JPEG, progressive" : "JPEG, sequential";
        desc_.stored.colour = JpegColourName(record_.info);
        desc_.width = h.width;
        desc_.height = h.height;
        desc_.dataType = h.dataType;
        inverted_ = h.inverted != 0;
        auto form = std::make_shared<JpegForm>();
        form->cmykInverted = inverted_;
        desc_.form = std::move(form);
        desc_.metadata = ReadJpegMetadata(&record_.info);
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        JSAMPROW rows[1] = {row};
        return Read(rows, 1);
    }

    bool ReadBand(RowBand& band, Problem* problem) override {
        const std::size_t rowBytes = RowBytes();
        rows_.resize(static_cast<std::size_t>(band.count));
        for (int r = 0; r < band.count; ++r)
            rows_[static_cast<std::size_t>(r)] = band.rows + rowBytes * static_cast<std::size_t>(r);
        if (Read(rows_.data(), band.count)) return true;
        *problem = problem_;
        return false;
    }

private:
    std::size_t RowBytes() const { return static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType); }

    bool Read(JSAMPROW* rows, int count) {
        if (!record_.created || problem_) return false;
        if (count > desc_.height - rowsRead_) return Fail(Fault::Unreadable, "read past the last row");
        if (!JpegReadRows(&record_, rows, count)) return Fail(Fault::Unreadable);
        if (inverted_)
            for (int r = 0; r < count; ++r) InvertSamples(rows[r], RowBytes());
        rowsRead_ += count;
        if (rowsRead_ == desc_.height && !JpegReadEnd(&record_)) return Fail(Fault::Unreadable);
        return true;
    }

    bool Fail(Fault fault, const char* text = nullptr) {
        problem_.Set(fault, text != nullptr ? text : record_.fault.message);
        JpegReadClose(&record_);
        return false;
    }

    JpegRead record_{};
    bool inverted_ = false;  // CMYK stored as 255 - ink
    std::vector<JSAMPROW> rows_;
    int rowsRead_ = 0;
};

class JpegWriter final : public ImageWriter {
public:
    JpegWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) {
        file_ = file;
        desc_ = desc;
        extras_ = extras;
        settings_.width = desc.width;
        settings_.height = desc.height;
        settings_.dataType = desc.dataType;
        // CMYK keeps the input's convention; CMYK from other formats gets
        // the Adobe one, which is what readers of CMYK JPEG files expect.
        const JpegForm* kept = FormOf<JpegForm>(desc);
        settings_.inverted = desc.dataType == FRM_DATATYPE_CMYK && (kept == nullptr || kept->cmykInverted);
        settings_.quality = desc.quality > 0 ? desc.quality : kDefaultJpegQuality;
        settings_.intervalRows = JpegIntervalRows(desc.width);
    }
    ~JpegWriter() override {
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Start() {
        std::vector<unsigned char> header;
        std::string error;
        if (settings_.intervalRows == 0) return Fail("the image is too wide for JPEG");
        if (!JpegHeaderBytes(settings_, desc_.metadata.get(), &header, &error)) return Fail(error);
        pending_.reserve(RowBytes() * static_cast<std::size_t>(std::min(settings_.intervalRows, desc_.height)));
        return Put(header.data(), header.size());
    }

    int ParallelBandRows() const override { return settings_.intervalRows; }

    bool EncodeBand(RowBand& band, Problem* problem) override {
        std::string error;
        if (JpegIntervalBytes(settings_, band.first, band.count, band.rows, &band.encoded, &error)) return true;
        problem->Set(Fault::WriteFailed, error);
        return false;
    }

    bool CommitBand(RowBand& band, Problem* problem) override {
        const bool ok =
            !problem_ && pending_.empty() && band.first == rowsDone_ && Put(band.encoded.data(), band.encoded.size());
        if (ok)
            rowsDone_ += band.count;
        else
            *problem = problem_ ? problem_ : Problem{Fault::WriteFailed, "write failed"};
        return ok;
    }

    // Rows given one at a time are gathered into whole intervals, which
    // make the same bytes as bands.
    bool WriteRow(const unsigned char* row) override {
        if (problem_) return false;
        const int first = rowsDone_;
        if (first + PendingRows() >= desc_.height) return Fail("more rows than the image has");
        pending_.insert(pending_.end(), row, row + RowBytes());
        const int count = PendingRows();
        if (count < settings_.intervalRows && first + count < desc_.height) return true;
        std::vector<unsigned char> bytes;
        std::string error;
        if (!JpegIntervalBytes(settings_, first, count, pending_.data(), &bytes, &error)) return Fail(error);
        pending_.clear();
        rowsDone_ += count;
        return Put(bytes.data(), bytes.size());
    }

    bool Finish() override {
        if (problem_) return false;
        if (rowsDone_ != desc_.height) return Fail("the image's rows did not all come");
        if (!Put(kJpegEnd, sizeof kJpegEnd)) return false;
        std::FILE* file = file_;
        file_ = nullptr;
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        if (std::fclose(file) != 0) ok = false;
        if (!ok) problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return ok;
    }

private:
    std::size_t RowBytes() const { return static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType); }
    int PendingRows() const { return static_cast<int>(pending_.size() / RowBytes()); }

    bool Put(const unsigned char* bytes, std::size_t size) {
        if (std::fwrite(bytes, 1, size, file_) == size) return true;
        return Fail(std::strerror(errno));
    }

    bool Fail(const std::string& why) {
        problem_.Set(Fault::WriteFailed, why);
        return false;
    }

    JpegSettings settings_;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> pending_;  // rows given one at a time, short of an interval
    int rowsDone_ = 0;                    // rows written to the file
};

}  // namespace

std::unique_ptr<ImageReader> OpenJpeg(const std::string&, std::FILE* file, Problem* problem) {
    return OpenCodecReader<JpegReader>(problem, file);
}

std::unique_ptr<ImageWriter> CreateJpeg(std::FILE* file, const std::string&, const ImageDesc& desc, ExtraRows* extras,
                                        Problem* problem) {
    return StartCodecWriter<JpegWriter>(problem, file, desc, extras);
}

}  // namespace images
