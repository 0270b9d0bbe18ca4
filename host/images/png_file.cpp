// PNG through libpng: grey and RGB, 8 or 16-bit, with or without alpha;
// palette, low-bit-depth grey and transparency chunks expanded exactly on
// reading. Rows are streamed. An interlaced image's rows are complete only
// once its seventh pass (every odd row) arrives, so its even rows are kept
// from the first six passes, for a window of rows at a time: the file is
// decoded once for each window, which keeps memory bounded whatever its size.
//
// libpng reports fatal errors by longjmp. Each guarded step is a plain
// function over a plain record (PngRead, PngWrite) that holds no object with
// a destructor between its setjmp and the calls it guards.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "codecs.h"
#include "deflate_pieces.h"
#include "png_filters.h"
#include "png_metadata.h"
#include "sample_order.h"

namespace images {

namespace {

struct PngRecord {
    png_structp png;
    png_infop info;
    std::FILE* file;
    char message[256];
};

void OnPngError(png_structp png, png_const_charp text) {
    PngRecord* record = static_cast<PngRecord*>(png_get_error_ptr(png));
    std::snprintf(record->message, sizeof record->message, "%s", text);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep data, png_size_t length) {
    PngRecord* record = static_cast<PngRecord*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, record->file) != length)
        png_error(png, std::ferror(record->file) ? std::strerror(errno) : "file is truncated");
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
    PngRecord* record = static_cast<PngRecord*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, record->file) != length) png_error(png, std::strerror(errno));
}

void FlushPng(png_structp) {}

struct PngHeader {
    int width, height, bitDepth, channels, interlaced, colourType;
};

// Reads the header and sets up the expansions; an interlaced image's rows
// then come pass by pass, each of its pass's width. False with
// record->message.
bool PngReadHeader(PngRecord* r, PngHeader* h) {
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, OnPngError, OnPngWarning);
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
    // The one inflate stream is the run's slowest stage: it is fed in large
    // pieces (the chunk checksums still guard every byte, so the stream's
    // own Adler-32 is not computed again).
    png_set_compression_buffer_size(r->png, std::size_t{1} << 18);
    png_set_option(r->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Rows are streamed, so height needs no limit; width keeps the library's.
    png_set_user_limits(r->png, kMaxWidth, 0x7fffffff);
    png_read_info(r->png, r->info);
    h->bitDepth = png_get_bit_depth(r->png, r->info);
    h->colourType = png_get_color_type(r->png, r->info);
    h->interlaced = png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;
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

bool PngWriteHeader(PngRecord* r, int width, int height, int bitDepth, int colourType, const PngMetadataPart& metadata,
                    int level) {
    r->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, r, OnPngError, OnPngWarning);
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
    png_set_write_fn(r->png, r, WritePngBytes, FlushPng);
    if (level >= 0) png_set_compression_level(r->png, level);
    png_set_IHDR(r->png, r->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_benign_errors(r->png, 1);
    SetPngMetadata(r->png, r->info, metadata);
    png_write_info(r->png, r->info);
    return true;
}

bool PngWriteRow(PngRecord* r, unsigned char* pixels) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_write_row(r->png, pixels);
    return true;
}

// Writes one IDAT chunk of the given parts, one after another.
bool PngWriteData(PngRecord* r, const unsigned char* const* parts, const std::size_t* sizes, int count) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += sizes[i];
    static const png_byte idat[5] = {'I', 'D', 'A', 'T', '\0'};
    png_write_chunk_start(r->png, idat, static_cast<png_uint_32>(total));
    for (int i = 0; i < count; ++i)
        if (sizes[i] > 0) png_write_chunk_data(r->png, parts[i], sizes[i]);
    png_write_chunk_end(r->png);
    return true;
}

// Writes raw chunks made elsewhere (with their lengths and checksums), then IEND.
bool PngWriteTrailer(PngRecord* r, const std::string& chunks) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    if (!chunks.empty())
        WritePngBytes(r->png, reinterpret_cast<png_bytep>(const_cast<char*>(chunks.data())), chunks.size());
    static const png_byte iend[5] = {'I', 'E', 'N', 'D', '\0'};
    png_write_chunk(r->png, iend, nullptr, 0);
    return true;
}

// The chunks png_write_end would write after the pixels for 'metadata'.
// libpng writes them only after pixels of its own, so they are taken from a
// one-pixel image written to memory: what follows its IDAT, less its IEND.
struct MemoryPng {
    PngRecord record;
    std::string bytes;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    static_cast<MemoryPng*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

bool PngLateChunks(MemoryPng* m, const PngMetadataPart& metadata, std::size_t* start) {
    PngRecord* r = &m->record;
    r->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, r, OnPngError, OnPngWarning);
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
    png_set_write_fn(r->png, m, WriteToMemory, FlushPng);
    png_set_IHDR(r->png, r->info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_benign_errors(r->png, 1);
    png_write_info(r->png, r->info);
    png_byte pixel = 0;
    png_write_row(r->png, &pixel);
    *start = m->bytes.size();
    SetPngMetadata(r->png, r->info, metadata);
    png_write_end(r->png, r->info);
    return true;
}

bool PngWriteEnd(PngRecord* r, const PngMetadataPart& metadata) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    SetPngMetadata(r->png, r->info, metadata);
    png_write_end(r->png, r->info);
    return true;
}

void PngWriteClose(PngRecord* r) {
    if (r->png != nullptr) png_destroy_write_struct(&r->png, r->info != nullptr ? &r->info : nullptr);
    r->png = nullptr;
    r->info = nullptr;
    if (r->file != nullptr) std::fclose(r->file);
    r->file = nullptr;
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
        desc_.type = FileType::Png;
        desc_.bitsPerSample = h.bitDepth == 16 ? 16 : 8;
        desc_.width = h.width;
        desc_.height = h.height;
        desc_.dataType = h.channels >= 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_GREY;
        desc_.extraSamples = h.channels - ColourSamples(desc_.dataType);
        ReadPngMetadata(record_.png, record_.info, metadata_.get());
        desc_.metadata = metadata_;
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

    // An interlaced image: the window of rows decoded, its even rows, and
    // how many rows of the seventh pass this decoding has read.
    bool interlaced_ = false;
    std::size_t interlacedWindow_;
    int windowFirst_ = 0;
    int windowRows_ = 0;
    std::vector<unsigned char> evenRows_;
    int oddRowsRead_ = 0;
};

class PngWriter final : public ImageWriter {
public:
    PngWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) {
        record_.file = file;
        desc_ = desc;
        extras_ = extras;
        keep_ = desc.extraSamples;
        const std::size_t samples = static_cast<std::size_t>(desc.width) * (ColourSamples(desc.dataType) + keep_);
        if (desc.bitsPerSample > 8) deep_.resize(samples);
        pixels_.resize(samples * (deep_.empty() ? 1 : 2));
    }
    ~PngWriter() override { PngWriteClose(&record_); }

    bool Start() {
        int type = desc_.dataType == FRM_DATATYPE_RGB ? (keep_ ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
                                                      : (keep_ ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY);
        PngMetadataPart part;
        if (desc_.metadata) {
            const Metadata& m = *desc_.metadata;
            text_ = TextWithDescriptive(m);
            part = PngMetadataPart{&m, true, true, true, text_.data(), text_.size()};
            textAtStart_ = m.text.size();
            exifAtStart_ = !m.exif.empty();
            xmpAtStart_ = !m.xmp.empty();
        }
        return PngWriteHeader(&record_, desc_.width, desc_.height, deep_.empty() ? 8 : 16, type, part,
                              desc_.compressionLevel) ||
               Fail();
    }

    bool WriteRow(const unsigned char* row) override {
        if (record_.png == nullptr || problem_) return false;
        if (deep_.empty()) {
            Join(row, pixels_.data(), keep_, desc_.dataType == FRM_DATATYPE_RGB, false);
        } else {
            Join16(row, deep_.data(), keep_, desc_.dataType == FRM_DATATYPE_RGB);
            ToBigEndian16(deep_.data(), pixels_.data(), deep_.size());
        }
        return PngWriteRow(&record_, pixels_.data()) || Fail();
    }

    // 8-bit rows without alpha are filtered and compressed a band at a time.
    int ParallelBandRows() const override { return deep_.empty() && keep_ == 0 ? 1 : 0; }

    // The band's rows in file order (reordered in place: the band is not
    // needed afterwards), filtered, and compressed as one piece of the zlib
    // stream, primed with the last 32 KiB of the band before.
    bool EncodeBand(RowBand& band, Problem* problem) override {
        const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
        const int pixelBytes = ColourSamples(desc_.dataType);
        if (desc_.dataType == FRM_DATATYPE_RGB)
            SwapThreeSamples(band.rows, band.rows, static_cast<std::size_t>(band.count) * desc_.width);
        thread_local std::vector<unsigned char> filtered;
        filtered.resize((rowBytes + 1) * band.count);
        FilterRows(band.rows, rowBytes, band.count, pixelBytes, nullptr, filtered.data());
        Piece piece;
        piece.size = filtered.size();
        piece.adler = PieceAdler(filtered.data(), filtered.size());
        const bool last = band.first + band.count == desc_.height;
        std::vector<unsigned char> before;
        {
            std::unique_lock<std::mutex> lock(piecesMutex_);
            // The next band's dictionary: this band's last 32 KiB.
            const std::size_t keep = std::min(filtered.size(), kDeflateWindow);
            tails_[band.first + band.count].assign(filtered.end() - static_cast<std::ptrdiff_t>(keep), filtered.end());
            tailAdded_.notify_all();
            // The band before is in flight and nearly filtered too; waiting
            // for it keeps the compression here, on this band's thread.
            tailAdded_.wait(lock, [&] { return abandoned_ || band.first == 0 || tails_.count(band.first) != 0; });
            if (abandoned_) return false;
            auto tail = tails_.find(band.first);
            if (tail != tails_.end()) {
                before.swap(tail->second);
                tails_.erase(tail);
            }
        }
        if (!DeflatePiece(filtered.data(), filtered.size(), before.empty() ? nullptr : before.data(), before.size(),
                          Level(), Z_DEFAULT_STRATEGY, last, &band.encoded)) {
            problem->Set(Fault::WriteFailed, "out of memory compressing rows");
            return false;
        }
        std::lock_guard<std::mutex> lock(piecesMutex_);
        pieces_[band.first] = piece;
        return true;
    }

    void Abandon() override {
        std::lock_guard<std::mutex> lock(piecesMutex_);
        abandoned_ = true;
        tailAdded_.notify_all();
    }

    bool CommitBand(RowBand& band, Problem* problem) override {
        if (ParallelBandRows() == 0) return ImageWriter::CommitBand(band, problem);
        if (record_.png == nullptr || problem_) {
            *problem = problem_;
            return false;
        }
        Piece piece;
        {
            std::lock_guard<std::mutex> lock(piecesMutex_);
            piece = pieces_[band.first];
            pieces_.erase(band.first);
        }
        const bool last = band.first + band.count == desc_.height;
        adler_ = CombineAdler(adler_, piece.adler, piece.size);
        unsigned char trailer[4] = {static_cast<unsigned char>(adler_ >> 24), static_cast<unsigned char>(adler_ >> 16),
                                    static_cast<unsigned char>(adler_ >> 8), static_cast<unsigned char>(adler_)};
        const unsigned char* parts[3] = {ZlibHeader(), band.encoded.data(), trailer};
        const std::size_t sizes[3] = {band.first == 0 ? std::size_t{2} : 0, band.encoded.size(),
                                      last ? std::size_t{4} : 0};
        if (!PngWriteData(&record_, parts, sizes, 3)) {
            Fail();
            *problem = problem_;
            return false;
        }
        rowsCommitted_ += band.count;
        return true;
    }

    bool Finish() override {
        if (record_.png == nullptr || problem_) return false;
        // What the reader found after its pixels goes after ours.
        PngMetadataPart late;
        bool anyLate = false;
        if (desc_.metadata) {
            const Metadata& m = *desc_.metadata;
            if (m.text.size() > textAtStart_)
                text_.assign(m.text.begin() + textAtStart_, m.text.end());
            else
                text_.clear();
            late = PngMetadataPart{&m, false, !exifAtStart_, !xmpAtStart_, text_.data(), text_.size()};
            anyLate = !text_.empty() || (!exifAtStart_ && !m.exif.empty()) || (!xmpAtStart_ && !m.xmp.empty());
        }
        if (rowsCommitted_ > 0) {
            // The pixels went out as raw chunks, which libpng does not count
            // as its own: the trailing chunks are made apart and written here.
            std::string chunks;
            if (anyLate) {
                MemoryPng memory{};
                std::size_t start = 0;
                const bool made = PngLateChunks(&memory, late, &start);
                if (memory.record.png != nullptr)
                    png_destroy_write_struct(&memory.record.png,
                                             memory.record.info != nullptr ? &memory.record.info : nullptr);
                if (!made || memory.bytes.size() < start + 12) {
                    problem_.Set(Fault::WriteFailed, made ? "cannot write its metadata" : memory.record.message);
                    PngWriteClose(&record_);
                    return false;
                }
                chunks = memory.bytes.substr(start, memory.bytes.size() - start - 12);
            }
            if (!PngWriteTrailer(&record_, chunks)) return Fail();
        } else if (!PngWriteEnd(&record_, late)) {
            return Fail();
        }
        std::FILE* file = record_.file;
        record_.file = nullptr;
        PngWriteClose(&record_);
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        if (std::fclose(file) != 0) ok = false;
        if (!ok) problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return ok;
    }

private:
    bool Fail() {
        problem_.Set(Fault::WriteFailed, record_.message);
        PngWriteClose(&record_);
        return false;
    }

    int Level() const { return desc_.compressionLevel >= 0 ? desc_.compressionLevel : Z_DEFAULT_COMPRESSION; }

    // What a band's piece of the zlib stream holds: its data's size and Adler-32.
    struct Piece {
        std::size_t size = 0;
        uint32_t adler = 1;
    };

    PngRecord record_{};
    std::vector<unsigned char> pixels_;
    std::mutex piecesMutex_;
    std::condition_variable tailAdded_;
    bool abandoned_ = false;
    std::map<int, Piece> pieces_;                      // by the band's first row
    std::map<int, std::vector<unsigned char>> tails_;  // by the row after the band
    uint32_t adler_ = 1;                               // of the data committed so far
    int rowsCommitted_ = 0;
    std::vector<uint16_t> deep_;  // one row of 16-bit samples, for a 16-bit file
    int keep_ = 0;
    std::vector<TextEntry> text_;  // the entries of the call under way
    std::size_t textAtStart_ = 0;
    bool exifAtStart_ = false, xmpAtStart_ = false;
};

}  // namespace

std::unique_ptr<ImageReader> OpenPng(std::FILE* file, Problem* problem) {
    return OpenPngWindowed(file, problem, kPngInterlacedWindow);
}

std::unique_ptr<ImageReader> OpenPngWindowed(std::FILE* file, Problem* problem, std::size_t interlacedWindow) {
    auto reader = std::make_unique<PngReader>(file, interlacedWindow);
    if (!reader->Open()) {
        *problem = reader->Error();
        return nullptr;
    }
    return reader;
}

std::unique_ptr<ImageWriter> CreatePng(std::FILE* file, const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    auto writer = std::make_unique<PngWriter>(file, desc, extras);
    if (!writer->Start()) {
        *problem = writer->Error();
        return nullptr;
    }
    return writer;
}

}  // namespace images
