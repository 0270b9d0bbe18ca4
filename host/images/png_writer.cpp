// The PNG writer, through libpng: grey and RGB, 8 or 16-bit, with or without
// alpha, and the metadata a reader found, the part it found after the pixels
// written after ours. 8-bit rows without alpha are filtered and compressed a
// band at a time on several threads, as pieces of one zlib stream.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "codec.h"
#include "deflate_pieces.h"
#include "png_filters.h"
#include "packed_rows.h"
#include "png_metadata.h"
#include "png_record.h"
#include "sample_order.h"

namespace images {

namespace {

void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
    PngRecord* record = static_cast<PngRecord*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, record->file) != length) png_error(png, std::strerror(errno));
}

void FlushPng(png_structp) {}

// Makes the record's libpng write and info structures, with the record's
// error handlers. Returns false with "out of memory" in the record when
// either cannot be made; the caller's own setjmp comes after this.
bool CreateWriteStructs(PngRecord* r) {
    r->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, r, OnPngError, OnPngWarning);
    if (r->png != nullptr) r->info = png_create_info_struct(r->png);
    if (r->png == nullptr || r->info == nullptr) {
        std::snprintf(r->message, sizeof r->message, "out of memory");
        return false;
    }
    return true;
}

bool PngWriteHeader(PngRecord* r, int width, int height, int bitDepth, int colourType, const PngMetadataPart& metadata,
                    int level, const png_color* palette, int paletteSize) {
    if (!CreateWriteStructs(r)) return false;
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_write_fn(r->png, r, WritePngBytes, FlushPng);
    // The format holds up to 2^31 - 1 rows, which are streamed; the tool's
    // width limit is checked before the writer is made.
    png_set_user_limits(r->png, 0x7fffffff, 0x7fffffff);
    if (level >= 0) png_set_compression_level(r->png, level);
    png_set_IHDR(r->png, r->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_benign_errors(r->png, 1);
    if (paletteSize > 0) png_set_PLTE(r->png, r->info, palette, paletteSize);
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
    if (!CreateWriteStructs(r)) return false;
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
        // A two-level result of 8-bit samples without alpha: grey at 1 bit,
        // RGB as 4-bit indices of its eight colours.
        if (desc.twoLevel && keep_ == 0 && deep_.empty() && desc.dataType != FRM_DATATYPE_CMYK)
            packedBits_ = desc.dataType == FRM_DATATYPE_GREY ? 1 : 4;
    }
    ~PngWriter() override { PngWriteClose(&record_); }

    bool Start() {
        int type = desc_.dataType == FRM_DATATYPE_RGB ? (keep_ ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
                                                      : (keep_ ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY);
        png_color palette[8];
        for (int i = 0; i < 8; ++i)
            palette[i] = {kTwoLevelColours[i][0], kTwoLevelColours[i][1], kTwoLevelColours[i][2]};
        if (packedBits_ == 4) type = PNG_COLOR_TYPE_PALETTE;
        const int depth = packedBits_ != 0 ? packedBits_ : deep_.empty() ? 8 : 16;
        PngMetadataPart part;
        if (desc_.metadata) {
            const Metadata& m = *desc_.metadata;
            text_ = TextWithDescriptive(m);
            part = PngMetadataPart{&m, true, true, true, text_.data(), text_.size()};
            textAtStart_ = m.text.size();
            exifAtStart_ = !m.exif.empty();
            xmpAtStart_ = !m.xmp.empty();
        }
        return PngWriteHeader(&record_, desc_.width, desc_.height, depth, type, part, desc_.compressionLevel, palette,
                              packedBits_ == 4 ? 8 : 0) ||
               Fail();
    }

    bool WriteRow(const unsigned char* row) override {
        if (record_.png == nullptr || problem_) return false;
        if (packedBits_ != 0) {
            Pack(row, pixels_.data());
        } else if (deep_.empty()) {
            Join(row, pixels_.data(), keep_, desc_.dataType == FRM_DATATYPE_RGB, false);
        } else {
            Join16(row, deep_.data(), keep_, desc_.dataType == FRM_DATATYPE_RGB);
            ToBigEndian16(deep_.data(), pixels_.data(), deep_.size());
        }
        return PngWriteRow(&record_, pixels_.data()) || Fail();
    }

    // 8-bit rows without alpha are filtered and compressed a band at a time.
    int ParallelBandRows() const override { return deep_.empty() && keep_ == 0 ? 1 : 0; }

    // The band's rows in file order (reordered or packed in place: the band
    // is not needed afterwards), filtered, and compressed as one piece of
    // the zlib stream, primed with the last 32 KiB of the band before.
    bool EncodeBand(RowBand& band, Problem* problem) override {
        const std::size_t frameRow = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
        const std::size_t rowBytes = packedBits_ != 0 ? PackedRowBytes(desc_.width, packedBits_) : frameRow;
        if (packedBits_ != 0)
            for (int r = 0; r < band.count; ++r) Pack(band.rows + frameRow * r, band.rows + rowBytes * r);
        else if (desc_.dataType == FRM_DATATYPE_RGB)
            SwapThreeSamples(band.rows, band.rows, static_cast<std::size_t>(band.count) * desc_.width);
        thread_local std::vector<unsigned char> filtered;
        filtered.resize((rowBytes + 1) * band.count);
        if (packedBits_ != 0) {
            // Packed rows go as they are, filter None: palette indices are
            // not amounts, and filters that subtract them make the stream a
            // third larger on a noisy photograph; bits packed eight to a
            // byte make it 14% larger on a speckled page (and 3% smaller on
            // a clean one).
            for (int r = 0; r < band.count; ++r) {
                filtered[(rowBytes + 1) * r] = 0;
                std::memcpy(&filtered[(rowBytes + 1) * r + 1], band.rows + rowBytes * r, rowBytes);
            }
        } else {
            FilterRows(band.rows, rowBytes, band.count, ColourSamples(desc_.dataType), nullptr, filtered.data());
        }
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
    // One frame row of a two-level result packed into 'out' (which may be
    // 'row' or lie before it).
    void Pack(const unsigned char* row, unsigned char* out) const {
        if (packedBits_ == 1)
            PackGreyBits(row, desc_.width, false, out);
        else
            PackColourNibbles(row, desc_.width, out);
    }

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
    int packedBits_ = 0;           // 1 or 4 for a two-level result stored packed; 0: samples of 8 or 16 bits
    std::vector<TextEntry> text_;  // the entries of the call under way
    std::size_t textAtStart_ = 0;
    bool exifAtStart_ = false, xmpAtStart_ = false;
};

}  // namespace

std::unique_ptr<ImageWriter> CreatePng(std::FILE* file, const std::string&, const ImageDesc& desc, ExtraRows* extras,
                                       Problem* problem) {
    return StartCodecWriter<PngWriter>(problem, file, desc, extras);
}

}  // namespace images
