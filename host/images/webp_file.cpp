// WebP through libwebp: a still image, RGB with or without alpha, read and
// written whole (the format's coder works on the whole picture). An
// animation is read frame by frame, each frame a page as a viewer shows it:
// libwebp's animation decoder draws it over what the frames before it left,
// with their offsets, blending and disposal, on a canvas that starts
// transparent. It holds the canvas and the previous one, not every frame.
// Animations are not written: a WebP output holds one page. Written
// lossless, keeping the colour under fully transparent pixels, unless a
// quality is asked for; grey images are written as RGB, which WebP holds.
// The ICC profile, EXIF and XMP chunks are read and written with the
// container (mux) interface.
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "codec.h"
#include "exif_block.h"
#include "formats.h"
#include "metadata.h"
#include "reader_limits.h"

namespace images {

namespace {

// Side length the format can hold.
constexpr int kWebPMaxSide = 16383;

// A block of bytes from libwebp's mux or writer, freed when done.
struct WebPBytes {
    WebPData data;
    WebPBytes() { WebPDataInit(&data); }
    ~WebPBytes() { WebPDataClear(&data); }
    WebPBytes(const WebPBytes&) = delete;
    WebPBytes& operator=(const WebPBytes&) = delete;
};

// Reads the metadata chunks of a WebP file into 'm'.
void ReadWebPMetadata(const std::vector<unsigned char>& file, Metadata* m) {
    WebPData data{file.data(), file.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        m->icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        const unsigned char* at = chunk.chunk.bytes;
        std::size_t size = chunk.chunk.size;
        // Some writers keep JPEG's "Exif\0\0" before the TIFF header.
        if (size >= 6 && std::memcmp(at, "Exif\0\0", 6) == 0) {
            at += 6;
            size -= 6;
        }
        m->exif.assign(at, at + size);
        WebPDemuxReleaseChunkIterator(&chunk);
        // WebP has no resolution of its own: EXIF's is the file's, as a
        // JPEG's is when its JFIF header gives none.
        ExifSummary summary;
        if (ReadExifSummary(m->exif.data(), m->exif.size(), &summary)) m->resolution = summary.resolution;
    }
    if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk)) {
        m->xmp.assign(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
}

class WebPReader final : public ImageReader {
public:
    explicit WebPReader(std::FILE* file) : file_(file) {}
    ~WebPReader() override {
        if (animation_ != nullptr) WebPAnimDecoderDelete(animation_);
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Open() {
        // The RIFF header says how long the file is; that much is read, no more.
        unsigned char head[12];
        if (std::fread(head, 1, sizeof head, file_) != sizeof head) return Truncated();
        if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
            return Fail(Fault::Unreadable, "not a WebP file");
        const uint32_t riffBytes = static_cast<uint32_t>(head[4]) | static_cast<uint32_t>(head[5]) << 8 |
                                   static_cast<uint32_t>(head[6]) << 16 | static_cast<uint32_t>(head[7]) << 24;
        const std::size_t total = std::size_t{riffBytes} + 8;
        if (riffBytes < 4) return Fail(Fault::Unreadable, "malformed WebP header: bad file size");
        if (total > kMaxReaderBuffer) return Fail(Fault::Unsupported, "WebP files larger than 256 MB are not handled");
        // Read a piece at a time, so that a header claiming more than the
        // file holds costs only what is there.
        constexpr std::size_t kPiece = std::size_t{64} << 10;
        file_bytes_.assign(head, head + sizeof head);
        while (file_bytes_.size() < total) {
            const std::size_t at = file_bytes_.size(), piece = std::min(kPiece, total - at);
            file_bytes_.resize(at + piece);
            if (std::fread(file_bytes_.data() + at, 1, piece, file_) != piece) return Truncated();
        }
        std::fclose(file_);
        file_ = nullptr;

        WebPBitstreamFeatures features;
        VP8StatusCode status = WebPGetFeatures(file_bytes_.data(), file_bytes_.size(), &features);
        if (status == VP8_STATUS_NOT_ENOUGH_DATA) return Truncated();
        if (status != VP8_STATUS_OK) return Fail(Fault::Unreadable, "malformed WebP file");
        auto metadata = std::make_shared<Metadata>();
        ReadWebPMetadata(file_bytes_, metadata.get());
        desc_.metadata = metadata;
        if (features.has_animation) return OpenAnimation(features);
        desc_.format = &FindFormat("webp");
        desc_.stored.compression = features.format == 2   ? "WebP, lossless"
                                   : features.format == 1 ? "WebP, lossy"
                                                          : "WebP, lossy and lossless";
        desc_.width = features.width;
        desc_.height = features.height;
        desc_.dataType = FRM_DATATYPE_RGB;
        desc_.extraSamples = features.has_alpha ? 1 : 0;
        if (!WithinReaderLimits(features.width, features.height, 1, &problem_)) return false;
        const int step = 3 + desc_.extraSamples;
        const std::size_t bytes = static_cast<std::size_t>(features.width) * features.height * step;
        if (bytes > kMaxReaderBuffer) return Fail(Fault::Unsupported, "WebP images this large are not handled");
        pixels_.resize(bytes);
        // Blue, green, red: the frame's order.
        const int stride = features.width * step;
        const uint8_t* done =
            features.has_alpha
                ? WebPDecodeBGRAInto(file_bytes_.data(), file_bytes_.size(), pixels_.data(), bytes, stride)
                : WebPDecodeBGRInto(file_bytes_.data(), file_bytes_.size(), pixels_.data(), bytes, stride);
        if (done == nullptr) return Fail(Fault::Unreadable, "the WebP image data is corrupt or cut short");
        file_bytes_.clear();
        file_bytes_.shrink_to_fit();
        return true;
    }

    int Pages() const override { return pages_; }

    bool NextPage() override {
        if (problem_ || animation_ == nullptr || page_ >= pages_) return false;
        if (!DrawNext()) return false;
        rowsRead_ = 0;
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (problem_ || rowsRead_ >= desc_.height) return false;
        const std::size_t y = static_cast<std::size_t>(rowsRead_++);
        if (animation_ == nullptr) {
            const std::size_t stride = static_cast<std::size_t>(desc_.width) * (3 + desc_.extraSamples);
            Split(pixels_.data() + stride * y, row, false, false);
            return true;
        }
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        const unsigned char* in = frame_ + width * 4 * y;
        if (desc_.extraSamples) {
            Split(in, row, false, false);
            return true;
        }
        for (std::size_t x = 0; x < width; ++x, in += 4, row += 3) std::memcpy(row, in, 3);
        return true;
    }

private:
    // An animation: its canvas is the page, alpha carried when some page can
    // show a transparent pixel (a frame with alpha, a first frame smaller than
    // the canvas, a frame cleared to the transparent background before the next).
    bool OpenAnimation(const WebPBitstreamFeatures& features) {
        // An animation's canvas may be far wider than a still can be.
        if (features.width > kMaxWidth) return Fail(Fault::Unsupported, TooWideText());
        const std::size_t canvas = static_cast<std::size_t>(features.width) * features.height * 4;
        // The decoder holds the canvas and the one before it.
        if (canvas * 2 > kMaxReaderBuffer)
            return Fail(Fault::Unsupported, "WebP animations this large are not handled");
        WebPData data{file_bytes_.data(), file_bytes_.size()};
        WebPDemuxer* demux = WebPDemux(&data);
        if (demux == nullptr) return Fail(Fault::Unreadable, "malformed WebP animation");
        if (!WithinReaderLimits(features.width, features.height, WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT),
                                &problem_)) {
            WebPDemuxDelete(demux);
            return false;
        }
        bool alpha = false;
        WebPIterator frame;
        if (WebPDemuxGetFrame(demux, 1, &frame)) {
            alpha = frame.x_offset != 0 || frame.y_offset != 0 || frame.width != features.width ||
                    frame.height != features.height;
            do {
                alpha = alpha || frame.has_alpha ||
                        (frame.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND && frame.frame_num < frame.num_frames);
            } while (WebPDemuxNextFrame(&frame));
            WebPDemuxReleaseIterator(&frame);
        }
        WebPDemuxDelete(demux);

        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return Fail(Fault::Unreadable, "the WebP library does not match its headers");
        options.color_mode = MODE_BGRA;  // the frame's order, alpha last
        options.use_threads = 0;
        animation_ = WebPAnimDecoderNew(&data, &options);
        if (animation_ == nullptr) return Fail(Fault::Unreadable, "malformed WebP animation");
        WebPAnimInfo info;
        if (!WebPAnimDecoderGetInfo(animation_, &info) || info.frame_count == 0)
            return Fail(Fault::Unreadable, "the WebP animation has no frames");
        if (static_cast<int>(info.canvas_width) != features.width ||
            static_cast<int>(info.canvas_height) != features.height)
            return Fail(Fault::Unreadable, "malformed WebP animation");
        desc_.format = &FindFormat("webp");
        desc_.stored.compression = "WebP animation";
        desc_.width = features.width;
        desc_.height = features.height;
        desc_.dataType = FRM_DATATYPE_RGB;
        desc_.extraSamples = alpha ? 1 : 0;
        pages_ = static_cast<int>(info.frame_count);
        return DrawNext();
    }

    bool DrawNext() {
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(animation_, &frame, &timestamp) || frame == nullptr) {
            const std::string text =
                "frame " + std::to_string(page_ + 1) + " of the WebP animation is corrupt or cut short";
            problem_.Set(Fault::Unreadable, text);
            return false;
        }
        frame_ = frame;
        ++page_;
        return true;
    }

    bool Truncated() {
        return Fail(Fault::Unreadable,
                    file_ != nullptr && std::ferror(file_) ? std::strerror(errno) : "file is truncated");
    }
    bool Fail(Fault fault, const char* text) {
        problem_.Set(fault, text);
        return false;
    }

    std::FILE* file_;
    std::vector<unsigned char> file_bytes_;  // the whole file, until decoded
    std::vector<unsigned char> pixels_;      // the whole image: blue, green, red[, alpha]
    WebPAnimDecoder* animation_ = nullptr;   // an animation's decoder, over file_bytes_
    const unsigned char* frame_ = nullptr;   // its canvas as the page shows it: blue, green, red, alpha
    int pages_ = 1;
    int page_ = 0;  // the pages drawn
    int rowsRead_ = 0;
};

// libwebp's names for its encoder's failures.
const char* EncodeError(WebPEncodingError error) {
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "the picture is too complex for lossy WebP";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "WebP images are at most 16383 pixels wide and high";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the image is too large for a WebP file";
    default: return "the WebP encoder failed";
    }
}

class WebPWriter final : public ImageWriter {
public:
    WebPWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) : file_(file) {
        desc_ = desc;
        extras_ = extras;
        step_ = 3 + (desc.extraSamples > 0 ? 1 : 0);
    }

    // The image is held whole until Finish encodes it: its size is checked
    // before it is asked for.
    bool Start() {
        if (desc_.width > kWebPMaxSide || desc_.height > kWebPMaxSide)
            return Fail(Fault::Unsupported, "WebP images are at most 16383 pixels wide and high");
        pixels_.resize(static_cast<std::size_t>(desc_.width) * desc_.height * step_);
        if (desc_.dataType == FRM_DATATYPE_GREY && desc_.extraSamples > 0)
            joined_.resize(static_cast<std::size_t>(desc_.width) * 2);
        return true;
    }
    ~WebPWriter() override {
        if (file_ != nullptr) std::fclose(file_);
    }

    bool WriteRow(const unsigned char* row) override {
        if (file_ == nullptr || problem_ || rowsWritten_ >= desc_.height) return false;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        unsigned char* out = pixels_.data() + width * step_ * static_cast<std::size_t>(rowsWritten_++);
        const int keep = step_ - 3;
        if (desc_.dataType != FRM_DATATYPE_GREY) {
            Join(row, out, keep, false, false);
            return true;
        }
        // Grey: each value in blue, green and red.
        const unsigned char* grey = row;
        if (keep) {
            Join(row, joined_.data(), 1, false, false);
            grey = joined_.data();
        }
        const int inStep = keep ? 2 : 1;
        for (std::size_t x = 0; x < width; ++x, out += step_) {
            out[0] = out[1] = out[2] = grey[x * inStep];
            if (keep) out[3] = grey[x * inStep + 1];
        }
        return true;
    }

    bool Finish() override {
        if (file_ == nullptr || problem_) return false;
        if (rowsWritten_ != desc_.height) return Fail(Fault::WriteFailed, "the image ended before its last row");
        WebPBytes encoded;
        if (!Encode(&encoded.data)) return false;
        WebPBytes assembled;
        const WebPData* out = &encoded.data;
        if (desc_.metadata && !AddMetadata(encoded.data, &assembled.data, &out)) return false;
        bool ok = std::fwrite(out->bytes, 1, out->size, file_) == out->size;
        ok = std::fflush(file_) == 0 && ok && !std::ferror(file_);
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
        return ok || Fail(Fault::WriteFailed, std::strerror(errno));
    }

private:
    bool Encode(WebPData* out) {
        WebPConfig config;
        if (!WebPConfigInit(&config)) return Fail(Fault::WriteFailed, "the WebP library does not match its headers");
        if (desc_.quality > 0) {
            config.quality = static_cast<float>(desc_.quality);
        } else {
            config.lossless = 1;
            config.exact = 1;  // keep the colour of transparent pixels as well
        }
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return Fail(Fault::WriteFailed, "the WebP library does not match its headers");
        picture.use_argb = 1;
        picture.width = desc_.width;
        picture.height = desc_.height;
        const int stride = desc_.width * step_;
        const int imported = step_ == 4 ? WebPPictureImportBGRA(&picture, pixels_.data(), stride)
                                        : WebPPictureImportBGR(&picture, pixels_.data(), stride);
        if (!imported) {
            WebPPictureFree(&picture);
            return Fail(Fault::WriteFailed, "out of memory");
        }
        pixels_.clear();
        pixels_.shrink_to_fit();
        WebPMemoryWriter memory;
        WebPMemoryWriterInit(&memory);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &memory;
        const bool encoded = WebPEncode(&config, &picture) != 0;
        const WebPEncodingError error = picture.error_code;
        WebPPictureFree(&picture);
        if (!encoded) {
            WebPMemoryWriterClear(&memory);
            return Fail(Fault::WriteFailed, EncodeError(error));
        }
        out->bytes = memory.mem;
        out->size = memory.size;
        return true;
    }

    // Wraps the encoded image with the ICC, EXIF and XMP chunks it should carry.
    bool AddMetadata(const WebPData& image, WebPData* assembled, const WebPData** out) {
        const Metadata& m = *desc_.metadata;
        if (m.icc.empty() && m.exif.empty() && m.xmp.empty()) return true;
        WebPMux* mux = WebPMuxCreate(&image, 0);
        if (mux == nullptr) return Fail(Fault::WriteFailed, "out of memory");
        bool ok = true;
        const struct {
            const char* id;
            const void* bytes;
            std::size_t size;
        } chunks[] = {{"ICCP", m.icc.data(), IccFitsImage(m.icc, 3) ? m.icc.size() : 0},  // a WebP image is RGB
                      {"EXIF", m.exif.data(), m.exif.size()},
                      {"XMP ", m.xmp.data(), m.xmp.size()}};
        for (const auto& c : chunks) {
            if (c.size == 0) continue;
            WebPData chunk{static_cast<const uint8_t*>(c.bytes), c.size};
            ok = ok && WebPMuxSetChunk(mux, c.id, &chunk, 1) == WEBP_MUX_OK;
        }
        ok = ok && WebPMuxAssemble(mux, assembled) == WEBP_MUX_OK;
        WebPMuxDelete(mux);
        if (!ok) return Fail(Fault::WriteFailed, "cannot add the metadata chunks to the WebP file");
        *out = assembled;
        return true;
    }

    bool Fail(Fault fault, const char* text) {
        problem_.Set(fault, text);
        return false;
    }

    std::FILE* file_;
    int step_ = 3;
    std::vector<unsigned char> pixels_;  // the whole image: blue, green, red[, alpha]
    std::vector<unsigned char> joined_;  // one grey row with its alpha
    int rowsWritten_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> OpenWebP(const std::string&, std::FILE* file, Problem* problem) {
    return OpenCodecReader<WebPReader>(problem, file);
}

std::unique_ptr<ImageWriter> CreateWebP(std::FILE* file, const std::string&, const ImageDesc& desc, ExtraRows* extras,
                                        Problem* problem) {
    return StartCodecWriter<WebPWriter>(problem, file, desc, extras);
}

}  // namespace images
