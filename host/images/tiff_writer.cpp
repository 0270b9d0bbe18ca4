// The TIFF writer, through libtiff: every page in strips, interleaved, at the
// input's depth, with the compression asked for, else the input's when it is
// none, LZW, Deflate or PackBits (or a fax coding, for bilevel output), and
// LZW otherwise; bilevel and white-is-zero inputs keep their form,
// associated alpha is redone. A two-level grey result is written at 1 bit,
// in Group 4 unless asked otherwise or the input had another fax coding; a
// two-level RGB one as a 4-bit palette when asked to be compact. Plain and
// two-level pages are written in bands (image_file.h): strips packed and
// compressed apart (Deflate by libdeflate, LZW by lzw_encoder.h, the fax
// codings by fax_strips.h) and written raw in order.
#include <libdeflate.h>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "codec.h"
#include "fax_strips.h"
#include "lzw_encoder.h"
#include "packed_rows.h"
#include "sample_order.h"
#include "tiff_form.h"
#include "tiff_handle.h"
#include "tiff_library.h"
#include "tiff_messages.h"
#include "tiff_metadata.h"
#include "tiff_samples.h"

namespace images {

namespace {

// A zlib stream of 'bytes' appended to 'out', through one compressor a
// thread, kept for the thread's later strips at the same level.
bool DeflateCompress(const unsigned char* bytes, std::size_t size, int level, std::vector<unsigned char>* out) {
    struct Compressor {
        libdeflate_compressor* c = nullptr;
        int level = -1;
        ~Compressor() {
            if (c != nullptr) libdeflate_free_compressor(c);
        }
    };
    thread_local Compressor compressor;
    if (compressor.c == nullptr || compressor.level != level) {
        if (compressor.c != nullptr) libdeflate_free_compressor(compressor.c);
        compressor.c = libdeflate_alloc_compressor(level);
        compressor.level = level;
        if (compressor.c == nullptr) return false;
    }
    // Two-level rows shrink to a few percent: a small output is tried
    // first, and the bound (a little over the input) only when it is full.
    const std::size_t start = out->size();
    std::size_t written = 0;
    for (std::size_t room : {size / 8 + 1024, libdeflate_zlib_compress_bound(compressor.c, size)}) {
        out->resize(start + room);
        written = libdeflate_zlib_compress(compressor.c, bytes, size, out->data() + start, room);
        if (written > 0) break;
    }
    out->resize(start + written);
    return written > 0;
}

class TiffWriter final : public ImageWriter {
public:
    TiffWriter(std::FILE* file, const std::string& name, const ImageDesc& desc, ExtraRows* extras)
        : file_(file), name_(name) {
        extras_ = extras;
        Describe(desc);
    }
    ~TiffWriter() override {
        Close();
        if (file_ != nullptr) std::fclose(file_);
    }

    // Takes over the file: the library writes through a descriptor of its own.
    bool Start() {
        InstallTiffHandlers();
        ClearTiffError();
        std::string error;
        tiff_ = TiffOpenOverStream(file_, name_.c_str(), &error);
        file_ = nullptr;
        if (tiff_ == nullptr) return Fail(error.empty() ? TakeTiffError("cannot create the file") : error);
        return BeginPage();
    }

    bool WriteRow(const unsigned char* row) override {
        if (tiff_ == nullptr || problem_ || row_ >= static_cast<uint32_t>(desc_.height)) return false;
        const int colour = ColourSamples(desc_.dataType), step = colour + desc_.extraSamples;
        const bool rgb = desc_.dataType == FRM_DATATYPE_RGB;
        void* samples = pixels_.data();
        if (!deep_.empty()) {
            Join16(row, deep_.data(), desc_.extraSamples, rgb);
            if (whiteIsZero_)
                for (std::size_t i = 0; i < deep_.size(); i += step) deep_[i] = static_cast<uint16_t>(65535 - deep_[i]);
            if (premultiply_) Premultiply16(deep_.data(), desc_.width, colour, step);
            samples = deep_.data();
        } else {
            Join(row, pixels_.data(), desc_.extraSamples, rgb, whiteIsZero_ && !bilevel_);
            if (premultiply_) Premultiply(pixels_.data(), desc_.width, colour, step);
        }
        if (bilevel_) {
            PackGreyBits(pixels_.data(), desc_.width, whiteIsZero_, packed_.data());
            samples = packed_.data();
        } else if (palette_) {
            PackColourNibbles(row, desc_.width, packed_.data());
            samples = packed_.data();
        }
        if (TIFFWriteScanline(tiff_, samples, row_, 0) < 0) return Fail(TakeTiffError("write failed"));
        ++row_;
        return true;
    }

    int ParallelBandRows() const override { return parallel_ ? static_cast<int>(stripRows_) : 0; }

    // Each strip of the band in file layout, compressed on its own: the
    // encoded band is, for every strip, its size (four bytes) and its bytes.
    // The band is not needed once encoded, so each strip is put in file
    // layout (packed, or differenced) from where it starts; uncompressed
    // strips are then written from there.
    bool EncodeBand(RowBand& band, Problem* problem) override {
        const std::size_t rowBytes = RowBytes(), stored = StoredRowBytes();
        for (int done = 0; done < band.count;) {
            const int rows = std::min<int>(static_cast<int>(stripRows_), band.count - done);
            const std::size_t bytes = stored * rows;
            unsigned char* strip = band.rows + rowBytes * done;
            done += rows;
            // Packed rows are shorter: each lands at or before where it was read.
            for (int r = 0; r < rows && bilevel_; ++r)
                PackGreyBits(strip + rowBytes * r, desc_.width, whiteIsZero_, strip + stored * r);
            for (int r = 0; r < rows && palette_; ++r)
                PackColourNibbles(strip + rowBytes * r, desc_.width, strip + stored * r);
            if (desc_.dataType == FRM_DATATYPE_RGB && !palette_)
                SwapThreeSamples(strip, strip, static_cast<std::size_t>(rows) * desc_.width);
            if (compression_ == COMPRESSION_NONE) continue;
            if (band.first == 0 && strip == band.rows && !bilevel_ && !palette_) ChoosePredictor(strip, rows);
            if (predictor_) ApplyPredictor(strip, rows);
            const std::size_t start = band.encoded.size();
            band.encoded.resize(start + 4);
            const bool fax = compression_ == COMPRESSION_CCITTFAX3 || compression_ == COMPRESSION_CCITTFAX4;
            if (fax ? !EncodeFaxStrip(strip, desc_.width, rows, compression_, faxOptions_, Photometric(), &band.encoded)
                    : !Compress(strip, bytes, &band.encoded)) {
                problem->Set(Fault::WriteFailed, "out of memory compressing a strip");
                return false;
            }
            const uint32_t size = static_cast<uint32_t>(band.encoded.size() - start - 4);
            std::memcpy(band.encoded.data() + start, &size, 4);
        }
        band.encoded.shrink_to_fit();
        return true;
    }

    bool CommitBand(RowBand& band, Problem* problem) override {
        if (!parallel_) return ImageWriter::CommitBand(band, problem);
        if (tiff_ == nullptr || problem_) {
            *problem = problem_;
            return false;
        }
        if (band.first == 0 && predictor_) TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        const std::size_t rowBytes = RowBytes(), stored = StoredRowBytes();
        std::size_t offset = 0;
        for (int done = 0; done < band.count;) {
            const int rows = std::min<int>(static_cast<int>(stripRows_), band.count - done);
            const uint32_t strip = static_cast<uint32_t>(band.first + done) / stripRows_;
            const unsigned char* data;
            uint32_t size;
            if (compression_ == COMPRESSION_NONE) {
                data = band.rows + rowBytes * done;
                size = static_cast<uint32_t>(stored * rows);
            } else {
                std::memcpy(&size, band.encoded.data() + offset, 4);
                data = band.encoded.data() + offset + 4;
                offset += 4 + size;
            }
            if (TIFFWriteRawStrip(tiff_, strip, const_cast<unsigned char*>(data), size) < 0) {
                // libtiff knows no row for a strip written whole: name the strip's first.
                ClearTiffError();
                Fail(CutShortAtRow(band.first + done, LastTiffErrno()));
                *problem = problem_;
                return false;
            }
            done += rows;
        }
        row_ += static_cast<uint32_t>(band.count);
        return true;
    }

    bool NextPage(const ImageDesc& desc) override {
        if (tiff_ == nullptr || problem_) return false;
        if (row_ != static_cast<uint32_t>(desc_.height)) return Fail("a page was left unfinished");
        if (!WriteDescriptive()) return false;
        if (!TIFFWriteDirectory(tiff_)) return Fail(TakeTiffError("write failed"));
        Describe(desc);
        return BeginPage();
    }

    bool Finish() override {
        if (tiff_ == nullptr || problem_) return false;
        if (!WriteDescriptive()) return false;
        bool ok = TIFFFlush(tiff_) == 1;
        Close();
        return ok || Fail(TakeTiffError("write failed"));
    }

private:
    // Text a reader found after a page's pixels may fill more descriptive tags.
    bool WriteDescriptive() {
        if (desc_.metadata && !WriteTiffDescriptive(tiff_, *desc_.metadata))
            return Fail(TakeTiffError("cannot write its descriptive tags"));
        return true;
    }

    // Takes a page's description and sizes the row buffers for it.
    void Describe(const ImageDesc& desc) {
        desc_ = desc;
        const TiffForm* kept = FormOf<TiffForm>(desc);
        form_ = kept != nullptr ? *kept : TiffForm();
        const bool plain = desc.extraSamples == 0 && desc.bitsPerSample <= 8;
        bilevel_ =
            desc.dataType == FRM_DATATYPE_GREY && desc.extraSamples == 0 && (form_.bilevel || (plain && desc.twoLevel));
        palette_ = desc.dataType == FRM_DATATYPE_RGB && plain && desc.twoLevel && desc.compact;
        whiteIsZero_ = form_.whiteIsZero && desc.dataType == FRM_DATATYPE_GREY;
        premultiply_ = desc.extraSamples > 0 && form_.alphaKind == EXTRASAMPLE_ASSOCALPHA;
        pixels_.resize(static_cast<std::size_t>(desc.width) * (ColourSamples(desc.dataType) + desc.extraSamples));
        packed_.resize(bilevel_ ? PackedRowBytes(desc.width, 1) : palette_ ? PackedRowBytes(desc.width, 4) : 0);
        deep_.resize(desc.bitsPerSample > 8 ? pixels_.size() : 0);
        row_ = 0;
    }

    int Photometric() const {
        if (palette_) return PHOTOMETRIC_PALETTE;
        if (desc_.dataType == FRM_DATATYPE_GREY) return whiteIsZero_ ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
        return desc_.dataType == FRM_DATATYPE_RGB ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED;
    }

    // Sets the tags of the page about to be written. A fax coding asked for
    // a page that is not 1-bit grey is refused.
    bool BeginPage() {
        const int colour = ColourSamples(desc_.dataType);
        const int compression = Compression();
        if ((compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) && !bilevel_) {
            problem_.Set(Fault::Unsupported, "the fax codings (g3, g4) hold two-level grey pages only");
            Close();
            return false;
        }
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(desc_.width));
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(desc_.height));
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, bilevel_ ? 1 : palette_ ? 4 : deep_.empty() ? 8 : 16);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, palette_ ? 1 : colour + desc_.extraSamples);
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, compression);
        faxOptions_ = form_.compression == COMPRESSION_CCITTFAX3 ? form_.faxOptions : 0;
        if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tiff_, TIFFTAG_GROUP3OPTIONS, faxOptions_);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, Photometric());
        if (palette_) {
            // The eight colours of packed_rows.h, then black for the unused indices.
            uint16_t maps[3][16] = {};
            for (int i = 0; i < 8; ++i)
                for (int c = 0; c < 3; ++c) maps[c][i] = static_cast<uint16_t>(kTwoLevelColours[i][c] * 257);
            TIFFSetField(tiff_, TIFFTAG_COLORMAP, maps[0], maps[1], maps[2]);
        }
        if (desc_.dataType == FRM_DATATYPE_CMYK) TIFFSetField(tiff_, TIFFTAG_INKSET, INKSET_CMYK);
        if (desc_.extraSamples > 0) {
            std::vector<uint16_t> kinds(desc_.extraSamples, EXTRASAMPLE_UNSPECIFIED);
            kinds[0] = static_cast<uint16_t>(form_.alphaKind);
            TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(kinds.size()), kinds.data());
        }
        if (form_.subfileType != 0) TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, form_.subfileType);
        if ((compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) &&
            desc_.compressionLevel >= 0)
            TIFFSetField(tiff_, TIFFTAG_ZIPQUALITY, desc_.compressionLevel);
        PlanStrips(compression);
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, stripRows_);
        if (desc_.metadata && !WriteTiffMetadata(tiff_, *desc_.metadata, colour))
            return Fail(TakeTiffError("cannot write its metadata"));
        return true;
    }

    // The compression asked for; else, for a two-level grey result, the
    // input's fax coding or Group 4; else the input's compression where it
    // can hold this output, or LZW. The fax codings hold 1-bit images only;
    // JPEG would change the result.
    int Compression() const {
        switch (desc_.compression) {
        case images::Compression::None: return COMPRESSION_NONE;
        case images::Compression::Lzw: return COMPRESSION_LZW;
        case images::Compression::Deflate: return COMPRESSION_ADOBE_DEFLATE;
        case images::Compression::PackBits: return COMPRESSION_PACKBITS;
        case images::Compression::Group3: return COMPRESSION_CCITTFAX3;
        case images::Compression::Group4: return COMPRESSION_CCITTFAX4;
        case images::Compression::Automatic: break;
        }
        const int input = form_.compression;
        const bool fax =
            input == COMPRESSION_CCITTRLE || input == COMPRESSION_CCITTFAX3 || input == COMPRESSION_CCITTFAX4;
        if (fax && bilevel_) return input;
        if (bilevel_ && desc_.twoLevel) return COMPRESSION_CCITTFAX4;
        return KeptCompression(input) ? input : COMPRESSION_LZW;
    }

    // A row of the frame, and a row as the file stores it (packed, for a
    // 1-bit or palette page) in the parallel path.
    std::size_t RowBytes() const { return static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType); }
    std::size_t StoredRowBytes() const { return bilevel_ || palette_ ? packed_.size() : RowBytes(); }

    // Strips of about a megabyte or more of the frame's rows, a power of two
    // rows: LZW and Deflate see enough data to find the runs (64 KiB strips
    // come out 10% larger), bands aligned to a reader's usual strips hold
    // whole strips of ours, and a page's packed strips are many enough to
    // be coded on several threads. Plain 8-bit pages without extra samples
    // and two-level ones are encoded apart (PackBits and the one-dimensional
    // fax coding excepted); the rest go row by row through the library.
    void PlanStrips(int compression) {
        compression_ = compression;
        predictor_ = false;
        const std::size_t rowBytes = pixels_.size();
        uint32_t rows = 1;
        while (rows * rowBytes < kStripBytes && rows < 0x40000000u) rows *= 2;
        stripRows_ = std::min<uint32_t>(rows, static_cast<uint32_t>(desc_.height));
        const bool packed = bilevel_ || palette_;
        parallel_ = (packed || !whiteIsZero_) && !premultiply_ && desc_.extraSamples == 0 && desc_.bitsPerSample <= 8 &&
                    (compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                     compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE ||
                     (bilevel_ && (compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4)));
    }

    // The horizontal predictor (each sample less the one a pixel before)
    // helps continuous tones and hurts the long runs of two-level output:
    // the first strip is compressed both ways and the smaller way is kept.
    void ChoosePredictor(const unsigned char* strip, int rows) {
        const std::size_t bytes = RowBytes() * rows;
        std::vector<unsigned char> predicted(strip, strip + bytes), plain, differenced;
        ApplyPredictor(predicted.data(), rows);
        if (!Compress(strip, bytes, &plain) || !Compress(predicted.data(), bytes, &differenced)) return;
        predictor_ = differenced.size() < plain.size();
    }

    void ApplyPredictor(unsigned char* rows, int count) const {
        const std::size_t rowBytes = RowBytes();
        const int samples = ColourSamples(desc_.dataType);
        for (int r = 0; r < count; ++r) {
            unsigned char* row = rows + rowBytes * r;
            for (std::size_t i = rowBytes; i-- > static_cast<std::size_t>(samples);)
                row[i] = static_cast<unsigned char>(row[i] - row[i - samples]);
        }
    }

    // Appends the compressed form of 'bytes' to 'out'. False when memory runs out.
    bool Compress(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>* out) const {
        if (compression_ == COMPRESSION_LZW) {
            LzwCompress(bytes, size, out);
            return true;
        }
        return DeflateCompress(bytes, size, desc_.compressionLevel >= 0 ? desc_.compressionLevel : kDefaultDeflateLevel,
                               out);
    }

    bool Fail(const std::string& text) {
        problem_.Set(Fault::WriteFailed, text);
        Close();
        return false;
    }
    void Close() {
        if (tiff_ != nullptr) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

    static constexpr std::size_t kStripBytes = std::size_t{1} << 20;
    static constexpr int kDefaultDeflateLevel = 6;

    std::FILE* file_;   // until Start hands it to the library
    std::string name_;  // for the library's messages
    TIFF* tiff_ = nullptr;
    TiffForm form_;  // the input page's, or the defaults for an image from elsewhere
    bool bilevel_ = false, whiteIsZero_ = false, premultiply_ = false;
    bool palette_ = false;     // a two-level RGB page as 4-bit palette indices
    uint32_t faxOptions_ = 0;  // Group 3 options of the page
    std::vector<unsigned char> pixels_, packed_;
    std::vector<uint16_t> deep_;  // a 16-bit row, for 16-bit output
    uint32_t row_ = 0;
    int compression_ = COMPRESSION_NONE;
    uint32_t stripRows_ = 1;
    bool parallel_ = false;
    bool predictor_ = false;  // settled on a page's first band, before any other is encoded
};

}  // namespace

std::unique_ptr<ImageWriter> CreateTiff(std::FILE* file, const std::string& name, const ImageDesc& desc,
                                        ExtraRows* extras, Problem* problem) {
    return StartCodecWriter<TiffWriter>(problem, file, name, desc, extras);
}

}  // namespace images
