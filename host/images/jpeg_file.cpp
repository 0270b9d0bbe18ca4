// JPEG through libjpeg: grey, RGB and CMYK, 8-bit. CMYK files written with
// the Adobe marker store inverted samples (255 - ink); rows are turned back
// into ink on reading, and written the way the input file had them.
//
// libjpeg reports fatal errors by longjmp. Each guarded step is a plain
// function over a plain record that holds no object with a destructor
// between its setjmp and the calls it guards.
#include <csetjmp>
#include <cerrno>
#include <cstring>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "codecs.h"
#include "jpeg_metadata.h"

namespace images {

namespace {

constexpr int kDefaultJpegQuality = 95;

struct JpegFault {
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A failed write of the file is told by the system's reason ("No space left
// on device"), which the library's own text only guesses at.
void OnJpegError(j_common_ptr info) {
    JpegFault* fault = reinterpret_cast<JpegFault*>(info->err);
    const int error = errno;
    if (info->err->msg_code == JERR_FILE_WRITE && error != 0)
        std::snprintf(fault->message, sizeof fault->message, "%s", std::strerror(error));
    else
        info->err->format_message(info, fault->message);
    std::longjmp(fault->jump, 1);
}

// A file that ends early is only a warning to the library, which then makes
// up grey rows; here it is an error, so that no made-up pixels come out.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) {
        JpegFault* fault = reinterpret_cast<JpegFault*>(info->err);
        std::snprintf(fault->message, sizeof fault->message, "file is truncated");
        std::longjmp(fault->jump, 1);
    }
}

void InitFault(JpegFault* fault) {
    jpeg_std_error(&fault->manager);
    fault->manager.error_exit = OnJpegError;
    fault->manager.emit_message = OnJpegMessage;
    fault->message[0] = '\0';
}

struct JpegRead {
    jpeg_decompress_struct info;
    JpegFault fault;
    std::FILE* file;
    bool created;
};

struct JpegHeader {
    int width, height, inverted, precision;
    FRMDATATYPE dataType;
};

bool JpegReadHeader(JpegRead* r, JpegHeader* h) {
    InitFault(&r->fault);
    r->info.err = &r->fault.manager;
    if (setjmp(r->fault.jump)) return false;
    jpeg_create_decompress(&r->info);
    r->created = true;
    jpeg_stdio_src(&r->info, r->file);
    KeepJpegMetadataSegments(&r->info);
    jpeg_read_header(&r->info, TRUE);
    h->precision = r->info.data_precision;
    if (h->precision != 8) return true;
    switch (r->info.jpeg_color_space) {
    case JCS_GRAYSCALE: r->info.out_color_space = JCS_GRAYSCALE; h->dataType = FRM_DATATYPE_GREY; break;
    case JCS_CMYK:
    case JCS_YCCK: r->info.out_color_space = JCS_CMYK; h->dataType = FRM_DATATYPE_CMYK; break;
    default: r->info.out_color_space = JCS_RGB; h->dataType = FRM_DATATYPE_RGB; break;
    }
    h->inverted = h->dataType == FRM_DATATYPE_CMYK && r->info.saw_Adobe_marker;
    jpeg_start_decompress(&r->info);
    h->width = static_cast<int>(r->info.output_width);
    h->height = static_cast<int>(r->info.output_height);
    return true;
}

bool JpegReadRow(JpegRead* r, unsigned char* pixels) {
    if (setjmp(r->fault.jump)) return false;
    JSAMPROW rows[1] = {pixels};
    if (jpeg_read_scanlines(&r->info, rows, 1) != 1) {
        std::snprintf(r->fault.message, sizeof r->fault.message, "file is truncated");
        return false;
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

struct JpegWrite {
    jpeg_compress_struct info;
    JpegFault fault;
    std::FILE* file;
    bool created;
};

// Written at 'quality' (1 to 100) with every component at full resolution
// (4:4:4): a thresholded image's sharp edges lose least that way.
bool JpegWriteHeader(JpegWrite* w, int width, int height, FRMDATATYPE dataType, bool adobeMarker, int quality,
                     const Metadata* metadata) {
    InitFault(&w->fault);
    w->info.err = &w->fault.manager;
    if (setjmp(w->fault.jump)) return false;
    jpeg_create_compress(&w->info);
    w->created = true;
    jpeg_stdio_dest(&w->info, w->file);
    w->info.image_width = static_cast<JDIMENSION>(width);
    w->info.image_height = static_cast<JDIMENSION>(height);
    w->info.input_components = ColourSamples(dataType);
    w->info.in_color_space = dataType == FRM_DATATYPE_GREY ? JCS_GRAYSCALE : dataType == FRM_DATATYPE_RGB ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&w->info);
    jpeg_set_quality(&w->info, quality, TRUE);
    for (int c = 0; c < w->info.num_components; ++c) {
        w->info.comp_info[c].h_samp_factor = 1;
        w->info.comp_info[c].v_samp_factor = 1;
    }
    if (dataType == FRM_DATATYPE_CMYK) w->info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    if (metadata != nullptr) SetJpegDensity(&w->info, *metadata);
    jpeg_start_compress(&w->info, TRUE);
    if (metadata != nullptr) WriteJpegMetadata(&w->info, *metadata);
    return true;
}

bool JpegWriteRow(JpegWrite* w, unsigned char* pixels) {
    if (setjmp(w->fault.jump)) return false;
    JSAMPROW rows[1] = {pixels};
    jpeg_write_scanlines(&w->info, rows, 1);
    return true;
}

bool JpegWriteEnd(JpegWrite* w) {
    if (setjmp(w->fault.jump)) return false;
    jpeg_finish_compress(&w->info);
    return true;
}

void JpegWriteClose(JpegWrite* w) {
    if (w->created) jpeg_destroy_compress(&w->info);
    w->created = false;
    if (w->file != nullptr) std::fclose(w->file);
    w->file = nullptr;
}

class JpegReader final : public ImageReader {
public:
    explicit JpegReader(std::FILE* file) { record_.file = file; }
    ~JpegReader() override { JpegReadClose(&record_); }

    bool Open() {
        JpegHeader h{};
        if (!JpegReadHeader(&record_, &h)) return Fail(Fault::Unreadable);
        if (h.precision != 8) return Fail(Fault::Unsupported, "JPEG files with other than 8-bit samples are not handled");
        desc_.type = FileType::Jpeg;
        desc_.width = h.width;
        desc_.height = h.height;
        desc_.dataType = h.dataType;
        desc_.cmykInverted = h.inverted != 0;
        desc_.metadata = ReadJpegMetadata(&record_.info);
        pixels_.resize(static_cast<std::size_t>(h.width) * ColourSamples(h.dataType));
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (!record_.created || problem_) return false;
        if (!JpegReadRow(&record_, pixels_.data())) return Fail(Fault::Unreadable);
        Split(pixels_.data(), row, desc_.dataType == FRM_DATATYPE_RGB, desc_.cmykInverted);
        if (++rowsRead_ == desc_.height && !JpegReadEnd(&record_)) return Fail(Fault::Unreadable);
        return true;
    }

private:
    bool Fail(Fault fault, const char* text = nullptr) {
        problem_.Set(fault, text != nullptr ? text : record_.fault.message);
        JpegReadClose(&record_);
        return false;
    }

    JpegRead record_{};
    std::vector<unsigned char> pixels_;
    int rowsRead_ = 0;
};

class JpegWriter final : public ImageWriter {
public:
    JpegWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) {
        record_.file = file;
        desc_ = desc;
        extras_ = extras;
        // CMYK keeps the input's convention; CMYK from other formats gets
        // the Adobe one, which is what readers of CMYK JPEG files expect.
        inverted_ = desc.dataType == FRM_DATATYPE_CMYK && (desc.type != FileType::Jpeg || desc.cmykInverted);
        pixels_.resize(static_cast<std::size_t>(desc.width) * ColourSamples(desc.dataType));
    }
    ~JpegWriter() override { JpegWriteClose(&record_); }

    bool Start() {
        return JpegWriteHeader(&record_, desc_.width, desc_.height, desc_.dataType, inverted_,
                               desc_.quality > 0 ? desc_.quality : kDefaultJpegQuality, desc_.metadata.get()) ||
               Fail();
    }

    bool WriteRow(const unsigned char* row) override {
        if (!record_.created || problem_) return false;
        Join(row, pixels_.data(), 0, desc_.dataType == FRM_DATATYPE_RGB, inverted_);
        return JpegWriteRow(&record_, pixels_.data()) || Fail();
    }

    bool Finish() override {
        if (!record_.created || problem_) return false;
        if (!JpegWriteEnd(&record_)) return Fail();
        std::FILE* file = record_.file;
        record_.file = nullptr;
        JpegWriteClose(&record_);
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        if (std::fclose(file) != 0) ok = false;
        if (!ok) problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return ok;
    }

private:
    bool Fail() {
        problem_.Set(Fault::WriteFailed, record_.fault.message);
        JpegWriteClose(&record_);
        return false;
    }

    JpegWrite record_{};
    std::vector<unsigned char> pixels_;
    bool inverted_ = false;
};

}  // namespace

std::unique_ptr<ImageReader> OpenJpeg(std::FILE* file, Problem* problem) {
    auto reader = std::make_unique<JpegReader>(file);
    if (!reader->Open()) {
        *problem = reader->Error();
        return nullptr;
    }
    return reader;
}

std::unique_ptr<ImageWriter> CreateJpeg(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    auto writer = std::make_unique<JpegWriter>(file, desc, extras);
    if (!writer->Start()) {
        *problem = writer->Error();
        return nullptr;
    }
    return writer;
}

}  // namespace images
