// The PNG reader, through libpng: grey and RGB, 8 or 16-bit, with or without
// alpha; palette, low-bit-depth grey and transparency chunks expanded
// exactly. Rows are streamed. An interlaced image's rows are complete only
// once its seventh pass (every odd row) arrives, so its even rows are kept
// from the first six passes, for a window of rows at a time: the file is
// decoded once for each window, which keeps memory bounded whatever its size.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec.h"
#include "formats.h"
#include "png_metadata.h"
#include "png_reader.h"
#include "png_record.h"

namespace images {

namespace {

void ReadPngBytes(png_structp png, png_bytep data, png_size_t length) {
    PngRecord* record = static_cast<PngRecord*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, record->file) != length)
        png_error(png, std::ferror(record->file) ? std::strerror(errno) : "file is truncated");
}

// libpng reads a chunk whole into a block it clears first, sized by what
// the chunk claims: a tiny file claiming a gigabyte of text would cost a
// gigabyte. Blocks are therefore limited to what the file has left (when it
// can seek to find that out) with room for rows and inflated metadata, and
// never more than a reader may hold; a chunk beyond that is dropped by
// libpng with a warning, and the file then ends as truncated.
constexpr std::size_t kLeastAllocationLimit = std::size_t{64} << 20;

std::size_t AllocationLimit(std::FILE* file) {
    std::size_t limit = kMaxReaderBuffer;
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end >= at) limit = std::min(limit, std::max(kLeastAllocationLimit, static_cast<std::size_t>(end - at)));
        std::fseek(file, at, SEEK_SET);
    }
    return limit;
}

png_voidp LimitedMalloc(png_structp png, png_alloc_size_t size) {
    const PngRecord* r = static_cast<const PngRecord*>(png_get_mem_ptr(png));
    if (r != nullptr && r->mostAllocation != 0 && size > r->mostAllocation) return nullptr;
    return std::malloc(size);
}

void PlainFree(png_structp, png_voidp block) { std::free(block); }

struct PngHeader {
    int width, height, bitDepth, channels, interlaced, colourType;
    int paletteColours;  // entries of a palette image's PLTE; 0 for the others
};

// Notes an animated PNG's chunks, which libpng does not know, as they pass:
// acTL gives the frame count, an fcTL before the image data makes the image
// the first frame. Every other unknown chunk gets libpng's own handling.
int NoteAnimationChunk(png_structp png, png_unknown_chunkp chunk) {
    PngRecord* r = static_cast<PngRecord*>(png_get_user_chunk_ptr(png));
    const char* name = reinterpret_cast<const char*>(chunk->name);
    if (std::memcmp(name, "acTL", 4) == 0 && chunk->size >= 8) {
        const png_byte* d = chunk->data;
        r->animationFrames = (unsigned{d[0]} << 24) | (unsigned{d[1]} << 16) | (unsigned{d[2]} << 8) | d[3];
        return 1;
    }
    if (std::memcmp(name, "fcTL", 4) == 0) {
        if (!r->imageBegun && r->animationFrames > 0) r->firstFrameIsImage = true;
        return 1;
    }
    return 0;
}

// Reads the header and sets up the expansions; an interlaced image's rows
// then come pass by pass, each of its pass's width. False with
// record->message.
bool PngReadHeader(PngRecord* r, PngHeader* h) {
    r->mostAllocation = AllocationLimit(r->file);
    r->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, r, OnPngError, OnPngWarning, r, LimitedMalloc, PlainFree);
    if (r->png == nullptr) {
        std::snprintf(r->message, sizeof r->message, "out of memory");
        return false;
    }
    r->info = png_create_info_struct(r->png);
    if (r->info == nullptr) {
        std::snprintf(r->message, sizeof r->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_read_fn(r->png, r, ReadPngBytes);
    r->animationFrames = 0;
    r->firstFrameIsImage = false;
    r->imageBegun = false;
    png_set_read_user_chunk_fn(r->png, r, NoteAnimationChunk);
    // The one inflate stream is the run's slowest stage: it is fed in large
    // pieces (the chunk checksums still guard every byte, so the stream's
    // own Adler-32 is not computed again).
    png_set_compression_buffer_size(r->png, std::size_t{1} << 18);
    png_set_option(r->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Rows are streamed, so height needs no limit; width is checked after
    // the header, as every format's is.
    png_set_user_limits(r->png, 0x7fffffff, 0x7fffffff);
    png_read_info(r->png, r->info);
    r->imageBegun = true;
    h->bitDepth = png_get_bit_depth(r->png, r->info);
    h->colourType = png_get_color_type(r->png, r->info);
    h->interlaced = png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;
    png_colorp palette = nullptr;
    h->paletteColours = 0;
    if (h->colourType == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(r->png, r->info, &palette, &h->paletteColours);
    if (h->colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
    if (h->colourType == PNG_COLOR_TYPE_GRAY && h->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
    if (png_get_valid(r->png, r->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r->png);
    png_read_update_info(r->png, r->info);
    h->width = static_cast<int>(png_get_image_width(r->png, r->info));
    h->height = static_cast<int>(png_get_image_height(r->png, r->info));
    h->channels = png_get_channels(r->png, r->info);
    return true;
}

bool PngReadRow(PngRecord* r, unsigned char* pixels) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_row(r->png, pixels, nullptr);
    return true;
}

// Reads what follows the last row, so that a file cut short is noticed and
// the chunks after the pixels join the metadata.
bool PngReadEnd(PngRecord* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_end(r->png, r->info);
    return true;
}

void PngReadForget(PngRecord* r) {
    if (r->png != nullptr) png_destroy_read_struct(&r->png, r->info != nullptr ? &r->info : nullptr, nullptr);
    r->png = nullptr;
    r->info = nullptr;
}

void PngReadClose(PngRecord* r) {
    PngReadForget(r);
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
}

// Copies a pass row's 'count' pixels to their columns of an image row.
void ScatterPassRow(const unsigned char* pass, int count, int pixelBytes, int passIndex, unsigned char* row) {
    const int start = PNG_PASS_START_COL(passIndex);
    const int step = 1 << PNG_PASS_COL_SHIFT(passIndex);
    unsigned char* to = row + static_cast<std::size_t>(start) * pixelBytes;
    const std::size_t stride = static_cast<std::size_t>(step) * pixelBytes;
    for (int i = 0; i < count; ++i, pass += pixelBytes, to += stride) std::memcpy(to, pass, pixelBytes);
}

class PngReader final : public ImageReader {
public:
    PngReader(std::FILE* file, std::size_t interlacedWindow) : interlacedWindow_(interlacedWindow) {
        record_.file = file;
    }
    ~PngReader() override { PngReadClose(&record_); }

    bool Open() {
        // A large stdio buffer feeds the inflate stream in large reads.
        if (record_.file != nullptr) std::setvbuf(record_.file, nullptr, _IOFBF, std::size_t{1} << 20);
        PngHeader h{};
        if (!PngReadHeader(&record_, &h)) return Fail(Fault::Unreadable);
        if (h.width > kMaxWidth) return Fail(Fault::Unsupported, TooWideText());
        desc_.format = &FindFormat("png");
        desc_.bitsPerSample = h.bitDepth == 16 ? 16 : 8;
        desc_.stored.compression = h.interlaced ? "Deflate, interlaced (Adam7)" : "Deflate";
        desc_.stored.colour = h.colourType == PNG_COLOR_TYPE_PALETTE
                                  ? "palette of " + std::to_string(h.paletteColours) + " colours"
                              : h.colourType == PNG_COLOR_TYPE_GRAY       ? "grey"
                              : h.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? "grey with alpha"
                              : h.colourType == PNG_COLOR_TYPE_RGB        ? "RGB"
                                                                          : "RGB with alpha";
        desc_.stored.bits = h.bitDepth;
        desc_.width = h.width;
        desc_.height = h.height;
        desc_.dataType = h.channels >= 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_GREY;
        desc_.extraSamples = h.channels - ColourSamples(desc_.dataType);
        ReadPngMetadata(record_.png, record_.info, metadata_.get());
        desc_.metadata = metadata_;
        // An animated PNG: its image, then the frames that follow it.
        if (record_.animationFrames > 0)
            pages_ = static_cast<int>(
                std::min<unsigned>(record_.animationFrames + (record_.firstFrameIsImage ? 0 : 1), 1u << 20));
        const std::size_t samples = static_cast<std::size_t>(h.width) * h.channels;
        pixelBytes_ = h.channels * (desc_.bitsPerSample / 8);
        rowBytes_ = samples * (desc_.bitsPerSample / 8);
        if (desc_.bitsPerSample == 16) deep_.resize(samples);
        pixels_.resize(rowBytes_);
        if (!h.interlaced) return true;
        interlaced_ = true;
        // A window holds twice as many rows as even rows fit in the budget,
        // the windows all of one size; a file that cannot be read again
        // from its start has one window.
        const long long evenRowsFit = static_cast<long long>(std::max<std::size_t>(1, interlacedWindow_ / rowBytes_));
        const long long evenRows = (h.height + 1) / 2;
        long long window = h.height;
        if (evenRows > evenRowsFit && std::ftell(record_.file) >= 0) {
            const long long decodes = (evenRows + evenRowsFit - 1) / evenRowsFit;
            window = (h.height + decodes - 1) / decodes;
            window += window % 2;  // every window starts on an even row
        }
        windowRows_ = static_cast<int>(window);
        return ReadWindow(0);
    }

    int Pages() const override { return pages_; }

    // An animated PNG's frames after its image are refused, never dropped:
    // a run over every page fails at page 2.
    bool NextPage() override {
        if (record_.png == nullptr || problem_ || pages_ == 1) return false;
        return Fail(Fault::Unsupported,
                    "page 2: the frames of an animated PNG are not handled beyond its first "
                    "image; --page 1 takes that image");
    }

    bool ReadRow(unsigned char* row) override {
        if (record_.png == nullptr || problem_ || rowsRead_ >= desc_.height) return false;
        if (interlaced_) {
            if (rowsRead_ >= windowFirst_ + windowRows_ && !ReadWindow(rowsRead_)) return false;
            if (rowsRead_ % 2 == 0) {
                Deliver(evenRows_.data() + rowBytes_ * static_cast<std::size_t>((rowsRead_ - windowFirst_) / 2), row);
            } else {
                // The seventh pass holds the odd rows in order; those above
                // the window were read for an earlier window.
                for (; 2 * oddRowsRead_ + 1 <= rowsRead_; ++oddRowsRead_)
                    if (!PngReadRow(&record_, pixels_.data())) return Fail(Fault::Unreadable);
                Deliver(pixels_.data(), row);
            }
        } else {
            if (!PngReadRow(&record_, pixels_.data())) return Fail(Fault::Unreadable);
            Deliver(pixels_.data(), row);
        }
        if (++rowsRead_ == desc_.height) {
            if (!PngReadEnd(&record_)) return Fail(Fault::Unreadable);
            ReadPngMetadata(record_.png, record_.info, metadata_.get());
        }
        return true;
    }

private:
    // Decodes the first six passes, again from the file's start unless the
    // window is the first, keeping the even rows of the window of rows from
    // 'first' (an even row). The seventh pass is read as its rows are asked.
    bool ReadWindow(int first) {
        if (first > 0) {
            PngReadForget(&record_);
            if (std::fseek(record_.file, 0, SEEK_SET) != 0)
                return Fail(Fault::Unreadable, "the file cannot be read again for its next rows");
            PngHeader again{};
            if (!PngReadHeader(&record_, &again)) return Fail(Fault::Unreadable);
            if (again.width != desc_.width || again.height != desc_.height ||
                again.channels * (desc_.bitsPerSample / 8) != pixelBytes_)
                return Fail(Fault::Unreadable, "the file changed while it was read");
        }
        windowFirst_ = first;
        const int end =
            static_cast<int>(std::min<long long>(desc_.height, static_cast<long long>(first) + windowRows_));
        evenRows_.assign(rowBytes_ * static_cast<std::size_t>((end - first + 1) / 2), 0);
        oddRowsRead_ = 0;
        for (int pass = 0; pass < 6; ++pass) {
            const int rows = static_cast<int>(PNG_PASS_ROWS(static_cast<png_uint_32>(desc_.height), pass));
            const int cols = static_cast<int>(PNG_PASS_COLS(static_cast<png_uint_32>(desc_.width), pass));
            if (rows == 0 || cols == 0) continue;  // the library skips empty passes
            for (int r = 0; r < rows; ++r) {
                if (!PngReadRow(&record_, pixels_.data())) return Fail(Fault::Unreadable);
                const int y = static_cast<int>(PNG_ROW_FROM_PASS_ROW(static_cast<png_uint_32>(r), pass));
                if (y < first || y >= end) continue;
                unsigned char* to = evenRows_.data() + rowBytes_ * static_cast<std::size_t>((y - first) / 2);
                ScatterPassRow(pixels_.data(), cols, pixelBytes_, pass, to);
            }
        }
        return true;
    }

    void Deliver(const unsigned char* pixels, unsigned char* row) {
        if (deep_.empty()) {
            Split(pixels, row, desc_.dataType == FRM_DATATYPE_RGB, false);
            return;
        }
        FromBigEndian16(pixels, deep_.data(), deep_.size());
        Split16(deep_.data(), row, desc_.dataType == FRM_DATATYPE_RGB);
    }

    bool Fail(Fault fault, const char* text = nullptr) {
        problem_.Set(fault, text != nullptr ? text : record_.message);
        PngReadClose(&record_);
        return false;
    }

    PngRecord record_{};
    std::shared_ptr<Metadata> metadata_ = std::make_shared<Metadata>();  // shared with desc_
    std::vector<unsigned char> pixels_;                                  // one row as the file stores it
    std::vector<uint16_t> deep_;                                         // one row of 16-bit samples
    std::size_t rowBytes_ = 0;
    int pixelBytes_ = 0;
    int rowsRead_ = 0;
    int pages_ = 1;

    // An interlaced image: the window of rows decoded, its even rows, and
    // how many rows of the seventh pass this decoding has read.
    bool interlaced_ = false;
    std::size_t interlacedWindow_;
    int windowFirst_ = 0;
    int windowRows_ = 0;
    std::vector<unsigned char> evenRows_;
    int oddRowsRead_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> OpenPng(const std::string&, std::FILE* file, Problem* problem) {
    return OpenPngWindowed(file, problem, kPngInterlacedWindow);
}

std::unique_ptr<ImageReader> OpenPngWindowed(std::FILE* file, Problem* problem, std::size_t interlacedWindow) {
    return OpenCodecReader<PngReader>(problem, file, interlacedWindow);
}

}  // namespace images
