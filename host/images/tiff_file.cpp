// TIFF through libtiff: grey, RGB and CMYK (separated, CMYK inks), 8-bit,
// interleaved samples, in strips or tiles, with the compressions the library
// decodes. Written in strips, with the input's compression when it is none,
// LZW, Deflate or PackBits, and LZW otherwise.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "codecs.h"
#include "tiff_metadata.h"

namespace images {

namespace {

// libtiff reports through process-wide handlers; each thread keeps the last
// error of its own files.
thread_local std::string tiffError;

// Keeps the formatted message in this thread's tiffError, replacing any earlier one, so
// TakeTiffError gives the last error reported. Text beyond 255 characters is cut by the buffer.
void OnTiffError(const char* /*module*/, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    tiffError = text;
}

// The handlers belong to the whole process, so the flag sets them once even when several threads
// open files together. OpenTiff and CreateTiff both call this before they touch the library.
void InstallTiffHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(OnTiffError);
        TIFFSetWarningHandler(nullptr);
    });
}

// Reading also clears, so a reason is handed out once and a later failure that reports nothing
// gets its own fallback rather than this text. The copy in 'text' is made before the clear.
std::string TakeTiffError(const char* fallback) {
    std::string text = tiffError.empty() ? fallback : tiffError;
    tiffError.clear();
    return text;
}

// Deflate has two codes in TIFF, and both count as kept. A code outside this list, such as JPEG,
// makes TiffWriter::Start choose LZW.
bool KeptCompression(int code) {
    return code == COMPRESSION_NONE || code == COMPRESSION_LZW || code == COMPRESSION_ADOBE_DEFLATE ||
           code == COMPRESSION_DEFLATE || code == COMPRESSION_PACKBITS;
}

class TiffReader final : public ImageReader {
public:
    ~TiffReader() override { Close(); }

    int Pages() const override { return pages_; }

    // Checks the whole layout before sizing a buffer, so that ReadRow can rely on 8-bit
    // interleaved samples, a nonzero size and a known row length. Each refusal goes through Fail,
    // which also closes the handle. Call it once, before the first ReadRow.
    bool Open(const std::string& path) {
        // An error left by another file on this thread would otherwise be given as the reason for
        // this one.
        tiffError.clear();
        // "m": read the file rather than map it, so that a huge input is
        // never resident whole and the run's memory stays a few rows.
        tiff_ = TIFFOpen(path.c_str(), "rm");
        if (tiff_ == nullptr) return Fail(Fault::Unreadable, TakeTiffError("not a TIFF file"));
        uint32_t width = 0, height = 0;
        // These starting values stand where a tag is absent and the library has no default to
        // give.
        uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
        uint16_t inkSet = INKSET_CMYK, extraCount = 0;
        uint16_t* extraKinds = nullptr;
        TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_INKSET, &inkSet);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
        // The photometric tag is read without a default: its absence leaves the meaning of the
        // samples unknown, so the file is refused.
        if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric))
            return Fail(Fault::Unreadable, "TIFF file without a photometric tag");
        // The upper bound is the largest int, which keeps the casts into desc_.width and
        // desc_.height from going negative.
        if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
            return Fail(Fault::Unreadable, "TIFF file with an invalid size");
        if (width > static_cast<uint32_t>(kMaxWidth))
            return Fail(Fault::Unsupported, "images wider than 1000000 pixels are not handled");
        if (photometric == PHOTOMETRIC_PALETTE) return Fail(Fault::Unsupported, "palette TIFF images are not handled");
        if (bits == 1) return Fail(Fault::Unsupported, "bilevel TIFF images are not handled");
        if (bits == 16) return Fail(Fault::Unsupported, "16-bit images are not handled");
        if (bits != 8) return Fail(Fault::Unsupported, "TIFF images with " + std::to_string(bits) + "-bit samples are not handled");
        switch (photometric) {
        case PHOTOMETRIC_MINISBLACK: desc_.dataType = FRM_DATATYPE_GREY; break;
        case PHOTOMETRIC_RGB: desc_.dataType = FRM_DATATYPE_RGB; break;
        case PHOTOMETRIC_YCBCR:
            if (compression != COMPRESSION_JPEG) return Fail(Fault::Unsupported, "YCbCr TIFF images are not handled");
            // Asks the library to convert JPEG's YCbCr to RGB while decoding. It must come before
            // the tile and scanline sizes are asked for below, since they depend on this mode.
            TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            desc_.dataType = FRM_DATATYPE_RGB;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (inkSet != INKSET_CMYK) return Fail(Fault::Unsupported, "separated TIFF images other than CMYK are not handled");
            desc_.dataType = FRM_DATATYPE_CMYK;
            break;
        case PHOTOMETRIC_MINISWHITE: return Fail(Fault::Unsupported, "white-is-zero grey TIFF images are not handled");
        default: return Fail(Fault::Unsupported, "TIFF images of this colour model are not handled");
        }
        // Samples beyond the colour ones are extras: an RGB file with 4 samples per pixel has 4 -
        // 3 = 1. Fewer samples than colours would make that count negative, so such a file is
        // refused first.
        int colour = ColourSamples(desc_.dataType);
        if (samples < colour) return Fail(Fault::Unreadable, "TIFF file with too few samples per pixel");
        // With a single sample per pixel both planar settings lay the bytes out alike, so only
        // files with more samples are turned away.
        if (planar != PLANARCONFIG_CONTIG && samples > 1)
            return Fail(Fault::Unsupported, "TIFF images with separate sample planes are not handled");
        desc_.type = FileType::Tiff;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.extraSamples = samples - colour;
        desc_.tiffCompression = compression;
        // Only the kind of the first extra sample is kept. The array belongs to the library, so
        // its value is copied out here; without one, unassociated alpha is assumed.
        desc_.tiffAlphaKind = extraCount > 0 && extraKinds != nullptr ? extraKinds[0] : EXTRASAMPLE_UNASSALPHA;
        desc_.metadata = ReadTiffMetadata(tiff_);
        pages_ = std::max<int>(1, TIFFNumberOfDirectories(tiff_));
        // Samples are 8-bit by now, so this counts bytes as well: 1000 pixels of 4 samples give
        // 4000.
        rowBytes_ = static_cast<std::size_t>(width) * samples;
        if (rowBytes_ > kMaxReaderBuffer) return Fail(Fault::Unsupported, "TIFF rows this long are not handled");
        if (TIFFIsTiled(tiff_)) {
            TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth_);
            TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileLength_);
            if (tileWidth_ == 0 || tileLength_ == 0) return Fail(Fault::Unreadable, "TIFF file with an invalid tile size");
            tmsize_t tileSize = TIFFTileSize(tiff_);
            if (tileSize <= 0) return Fail(Fault::Unreadable, "TIFF file with an invalid tile size");
            // The tile and the band are held together, so their sum must stay within
            // kMaxReaderBuffer. The first test guarantees that the subtraction in the second
            // cannot wrap below zero.
            if (static_cast<std::size_t>(tileSize) > kMaxReaderBuffer ||
                rowBytes_ * tileLength_ > kMaxReaderBuffer - static_cast<std::size_t>(tileSize))
                return Fail(Fault::Unsupported, "TIFF tiles this large are not handled");
            tile_.resize(static_cast<std::size_t>(tileSize));
            // The band holds one full row of tiles in image layout: rows of 3000 bytes with tiles
            // 256 high take 768000 bytes.
            band_.resize(rowBytes_ * tileLength_);
        } else {
            tmsize_t size = TIFFScanlineSize(tiff_);
            // Split takes its pixels from this buffer, so a scanline shorter than width times
            // samples would have it read past the end.
            if (size <= 0 || static_cast<std::size_t>(size) < rowBytes_) return Fail(Fault::Unreadable, "TIFF file with an invalid row size");
            if (static_cast<std::size_t>(size) > kMaxReaderBuffer) return Fail(Fault::Unsupported, "TIFF rows this long are not handled");
            band_.resize(static_cast<std::size_t>(size));
        }
        return true;
    }

    // Gives the rows strictly from top to bottom, one a call, with row_ as the position. After the
    // last row, or once a problem is recorded, it returns false without touching 'row'.
    bool ReadRow(unsigned char* row) override {
        if (tiff_ == nullptr || problem_ || row_ >= static_cast<uint32_t>(desc_.height)) return false;
        const unsigned char* pixels = nullptr;
        if (tileLength_ != 0) {
            // The band is refilled only when a new row of tiles begins. With tiles 256 high, row
            // 256 loads the second band and row 300 is then found at offset 44 in it.
            uint32_t offset = row_ % tileLength_;
            if (offset == 0 && !ReadTileRow(row_)) return false;
            pixels = band_.data() + offset * rowBytes_;
        } else {
            if (TIFFReadScanline(tiff_, band_.data(), row_, 0) < 0)
                return Fail(Fault::Unreadable, TakeTiffError("file is truncated"));
            pixels = band_.data();
        }
        Split(pixels, row, desc_.dataType == FRM_DATATYPE_RGB, false);
        ++row_;
        return true;
    }

private:
    // Reads the tiles that cover rows top.. into the band, in image layout.
    bool ReadTileRow(uint32_t top) {
        // Dividing the row's bytes by the width gives back the samples per pixel, extras included.
        const std::size_t pixelBytes = rowBytes_ / desc_.width;
        // The last row of tiles may reach below the image: with height 600 and tiles 256 high, top
        // 512 leaves 88 rows to copy.
        const uint32_t rows = std::min<uint32_t>(tileLength_, desc_.height - top);
        for (uint32_t x = 0; x < static_cast<uint32_t>(desc_.width); x += tileWidth_) {
            if (TIFFReadTile(tiff_, tile_.data(), x, top, 0, 0) < 0)
                return Fail(Fault::Unreadable, TakeTiffError("file is truncated"));
            // Tiles at the right edge are stored full width but copied only as far as the image
            // goes. For width 1000 and tiles 256 wide, the one at x 768 gives 232 columns, while
            // its rows still lie 256 pixels apart.
            const uint32_t columns = std::min<uint32_t>(tileWidth_, desc_.width - x);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(band_.data() + r * rowBytes_ + x * pixelBytes, tile_.data() + r * tileWidth_ * pixelBytes,
                            columns * pixelBytes);
        }
        return true;
    }

    // Returns false so that a caller can record, close and leave in one statement. Closing here
    // makes the null handle stop later ReadRow calls.
    bool Fail(Fault fault, const std::string& text) {
        problem_.Set(fault, text);
        Close();
        return false;
    }
    // Can be called repeatedly, as after a failure and again from the destructor: the handle is
    // nulled once closed.
    void Close() {
        if (tiff_ != nullptr) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

    TIFF* tiff_ = nullptr;
    int pages_ = 1;
    std::size_t rowBytes_ = 0;
    // A tileLength_ of 0 marks a file in strips, which is how ReadRow chooses its path.
    uint32_t tileWidth_ = 0, tileLength_ = 0;
    std::vector<unsigned char> tile_, band_;
    // The next row to return.
    uint32_t row_ = 0;
};

class TiffWriter final : public ImageWriter {
public:
    // Sizes pixels_ for one interleaved row with its extra samples: 1000 CMYK pixels with one
    // extra take 5000 bytes.
    TiffWriter(const ImageDesc& desc, ExtraRows* extras) {
        desc_ = desc;
        extras_ = extras;
        pixels_.resize(static_cast<std::size_t>(desc.width) * (ColourSamples(desc.dataType) + desc.extraSamples));
    }
    ~TiffWriter() override { Close(); }

    // Takes over 'file': the library writes through a descriptor of its own.
    bool Start(std::FILE* file, const std::string& name) {
        tiffError.clear();
        // The duplicate keeps the target open after the stream is closed, and TIFFClose later
        // closes it.
        const int fd = dup(fileno(file));
        std::fclose(file);
        if (fd < 0) return Fail(std::strerror(errno));
        tiff_ = TIFFFdOpen(fd, name.c_str(), "w");
        if (tiff_ == nullptr) {
            // When TIFFFdOpen fails it leaves the descriptor to its caller, so it has to be closed
            // here.
            close(fd);
            return Fail(TakeTiffError("cannot create the file"));
        }
        const int colour = ColourSamples(desc_.dataType);
        // The input's compression counts only when the input was a TIFF; for other types
        // tiffCompression is not consulted and LZW is used.
        const int compression = desc_.type == FileType::Tiff && KeptCompression(desc_.tiffCompression)
                                    ? desc_.tiffCompression : COMPRESSION_LZW;
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(desc_.width));
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(desc_.height));
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, colour + desc_.extraSamples);
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC,
                     desc_.dataType == FRM_DATATYPE_GREY ? PHOTOMETRIC_MINISBLACK
                     : desc_.dataType == FRM_DATATYPE_RGB ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED);
        if (desc_.dataType == FRM_DATATYPE_CMYK) TIFFSetField(tiff_, TIFFTAG_INKSET, INKSET_CMYK);
        if (desc_.extraSamples > 0) {
            // The first extra sample keeps the kind the reader found and the others are marked
            // unspecified: three extras become the stored kind followed by two unspecified ones.
            std::vector<uint16_t> kinds(desc_.extraSamples, EXTRASAMPLE_UNSPECIFIED);
            kinds[0] = static_cast<uint16_t>(desc_.tiffAlphaKind);
            TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(kinds.size()), kinds.data());
        }
        // The library works out its default strip from the row size, so width, bits, samples and
        // layout have to be set before this.
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff_, 0));
        // The tags go in before any pixels. A null metadata pointer means there is nothing to
        // write.
        if (desc_.metadata && !WriteTiffMetadata(tiff_, *desc_.metadata)) return Fail(TakeTiffError("cannot write its metadata"));
        return true;
    }

    // Rows must come in order, as row_ numbers them, and any beyond the height are refused. A
    // failed write closes the file, so later calls return false too.
    bool WriteRow(const unsigned char* row) override {
        if (tiff_ == nullptr || problem_ || row_ >= static_cast<uint32_t>(desc_.height)) return false;
        Join(row, pixels_.data(), desc_.extraSamples, desc_.dataType == FRM_DATATYPE_RGB, false);
        if (TIFFWriteScanline(tiff_, pixels_.data(), row_, 0) < 0) return Fail(TakeTiffError("write failed"));
        ++row_;
        return true;
    }

    // Completes the file and reports whether that worked. It succeeds at most once, since the
    // handle is closed afterwards and a second call returns false.
    bool Finish() override {
        if (tiff_ == nullptr || problem_) return false;
        // Text a reader found after its pixels may fill more descriptive tags.
        if (desc_.metadata && !WriteTiffDescriptive(tiff_, *desc_.metadata))
            return Fail(TakeTiffError("cannot write its descriptive tags"));
        // The flush is done apart from closing because TIFFClose returns no result, and a failure
        // to write the last data would go unnoticed.
        bool ok = TIFFFlush(tiff_) == 1;
        Close();
        // The handle is already closed here; the null check in Close makes the second close inside
        // Fail harmless.
        return ok || Fail(TakeTiffError("write failed"));
    }

private:
    bool Fail(const std::string& text) {
        problem_.Set(Fault::WriteFailed, text);
        Close();
        return false;
    }
    void Close() {
        if (tiff_ != nullptr) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

    TIFF* tiff_ = nullptr;
    std::vector<unsigned char> pixels_;
    uint32_t row_ = 0;
};

}  // namespace

// On failure the reader's reason is copied to 'problem' before the reader is destroyed; on success
// 'problem' is left untouched.
std::unique_ptr<ImageReader> OpenTiff(const std::string& path, Problem* problem) {
    InstallTiffHandlers();
    auto reader = std::make_unique<TiffReader>();
    if (!reader->Open(path)) {
        *problem = reader->Error();
        return nullptr;
    }
    return reader;
}

// The stream is closed by Start whether or not it succeeds, so the caller must not use or close
// 'file' after this call.
std::unique_ptr<ImageWriter> CreateTiff(std::FILE* file, const std::string& name, const ImageDesc& desc, ExtraRows* extras,
                                        Problem* problem) {
    InstallTiffHandlers();
    auto writer = std::make_unique<TiffWriter>(desc, extras);
    if (!writer->Start(file, name)) {
        *problem = writer->Error();
        return nullptr;
    }
    return writer;
}

}  // namespace images
