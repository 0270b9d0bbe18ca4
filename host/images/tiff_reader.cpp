// The TIFF reader, through libtiff: strips or tiles, interleaved or in
// separate planes, with the compressions the library decodes:
//   grey of 1, 2, 4, 8 or 16 bits, black- or white-is-zero (bilevel in any
//   of the fax codings), palette (expanded to RGB), RGB and CMYK (separated,
//   CMYK inks) of 8 or 16 bits, and YCbCr (as RGB: the JPEG codec converts
//   its own, the rest is converted here, subsampled or not, old-style JPEG
//   included); alpha associated (undone for the run, redone on output) or not.
// Every page, each of its own kind. Plain pages are read in bands
// (image_file.h): strips and tiles decoded on several handles at once.
#include <tiffio.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "codec.h"
#include "reader_limits.h"
#include "sample_order.h"
#include "formats.h"
#include "tiff_form.h"
#include "tiff_library.h"
#include "tiff_metadata.h"
#include "tiff_samples.h"

namespace images {

namespace {

// Which kind of samples a page holds, as the reader converts them.
enum class Model {
    Grey,       // grey, black is zero, 8 bits: as stored
    GreyTable,  // grey of 1 to 8 bits or white-is-zero: through a table
    Palette,    // indices of 1 to 8 bits into a colour map: to RGB
    Rgb,        // RGB, or YCbCr that the JPEG codec converts: as stored
    YCbCr,      // YCbCr one sample each per pixel: converted pixel by pixel
    Packed,     // subsampled YCbCr: converted while a band is filled
    Cmyk,       // separated, CMYK inks: as stored
};

// A TIFF compression in words.
std::string CompressionName(uint16_t code) {
    switch (code) {
    case COMPRESSION_NONE: return "none";
    case COMPRESSION_CCITTRLE: return "CCITT RLE";
    case COMPRESSION_CCITTFAX3: return "CCITT Group 3";
    case COMPRESSION_CCITTFAX4: return "CCITT Group 4";
    case COMPRESSION_LZW: return "LZW";
    case COMPRESSION_OJPEG: return "JPEG (old-style)";
    case COMPRESSION_JPEG: return "JPEG";
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return "Deflate";
    case COMPRESSION_PACKBITS: return "PackBits";
    default: return "code " + std::to_string(code);
    }
}

// A TIFF photometric interpretation in words, a palette with its size.
std::string PhotometricName(uint16_t photometric, uint16_t bits) {
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE: return bits == 1 ? "black and white, 0 for white" : "grey, 0 for white";
    case PHOTOMETRIC_MINISBLACK: return bits == 1 ? "black and white, 0 for black" : "grey, 0 for black";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "palette of " + std::to_string(1 << bits) + " colours";
    case PHOTOMETRIC_SEPARATED: return "separated (CMYK inks)";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    default: return "photometric " + std::to_string(photometric);
    }
}

// A TIFF SampleFormat in words.
const char* SampleFormatName(uint16_t format) {
    switch (format) {
    case SAMPLEFORMAT_UINT: return "unsigned";
    case SAMPLEFORMAT_INT: return "signed";
    case SAMPLEFORMAT_IEEEFP: return "floating-point";
    case SAMPLEFORMAT_COMPLEXINT: return "complex integer";
    case SAMPLEFORMAT_COMPLEXIEEEFP: return "complex floating-point";
    default: return "undefined-format";
    }
}

class TiffReader final : public ImageReader {
public:
    explicit TiffReader(const std::string& path) : path_(path) {}
    ~TiffReader() override {
        Close();
        CloseSpareHandles();
    }

    bool Open() {
        InstallTiffHandlers();
        ClearTiffError();
        // "m": read the file rather than map it, so that a huge input is
        // never resident whole and the run's memory stays a few rows.
        tiff_ = TIFFOpen(path_.c_str(), "rm");
        if (tiff_ == nullptr) return Fail(Fault::Unreadable, TakeTiffError("not a TIFF file"));
        pages_ = std::max<int>(1, TIFFNumberOfDirectories(tiff_));
        // The count stops at the first directory that cannot be read. When
        // the one before it still points on, the file is cut or damaged
        // there: that page counts too, so that a run over every page fails
        // at it, naming it, rather than end early as if the file did.
        if (TIFFSetDirectory(tiff_, static_cast<tdir_t>(pages_ - 1)) && !TIFFLastDirectory(tiff_)) ++pages_;
        if (!TIFFSetDirectory(tiff_, 0)) return Fail(Fault::Unreadable, TakeTiffError("cannot be read"));
        ClearTiffError();
        if (!WithinReaderLimits(1, 1, pages_, &problem_)) return false;
        return DescribePage();
    }

    int Pages() const override { return pages_; }

    bool NextPage() override {
        if (tiff_ == nullptr || problem_ || page_ + 1 >= pages_) return false;
        ++page_;
        CloseSpareHandles();
        if (!TIFFReadDirectory(tiff_))
            return Fail(Fault::Unreadable,
                        "page " + std::to_string(page_ + 1) + ": " + TakeTiffError("cannot be read"));
        if (!DescribePage()) {
            problem_.text = "page " + std::to_string(page_ + 1) + ": " + problem_.text;
            return false;
        }
        CarryExtras(extras_);  // at this page's depth
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (tiff_ == nullptr || problem_ || row_ >= static_cast<uint32_t>(desc_.height)) return false;
        unsigned char* samples = nullptr;
        if (unitRows_ != 0) {
            const uint32_t offset = row_ % unitRows_;
            if (offset == 0 && !FillBand(row_)) return false;
            samples = band_.data() + offset * bandRowBytes_;
        } else {
            if (TIFFReadScanline(tiff_, line_.data(), row_, 0) < 0)
                return Fail(Fault::Unreadable, TakeTiffError("file is truncated"));
            samples = line_.data();
            if (bits_ < 8) {
                UnpackSamples(line_.data(), bits_, static_cast<std::size_t>(desc_.width) * samples_, unpacked_.data());
                samples = unpacked_.data();
            }
        }
        if (bits_ == 16) {
            std::memcpy(deep_.data(), samples, deep_.size() * sizeof(uint16_t));
            Convert16(deep_.data());
            Split16(deep_.data(), row, desc_.dataType == FRM_DATATYPE_RGB);
        } else {
            Split(Convert(samples), row, desc_.dataType == FRM_DATATYPE_RGB, false);
        }
        ++row_;
        return true;
    }

    int ParallelBandRows() const override { return static_cast<int>(parallelRows_); }

    // Strips and tiles are decoded apart, each thread on a handle of its
    // own; a strip's rows go straight into the band and are reordered there.
    bool ReadBand(RowBand& band, Problem* problem) override {
        if (parallelRows_ == 0) return ImageReader::ReadBand(band, problem);
        TIFF* handle = TakeHandle();
        if (handle == nullptr) {
            problem->Set(Fault::Unreadable, TakeTiffError("cannot open the file again"));
            return false;
        }
        const bool ok = TIFFIsTiled(handle) ? ReadTiles(handle, band, problem) : ReadStrips(handle, band, problem);
        GiveBackHandle(handle);
        return ok;
    }

private:
    // Bands are read apart when a page's samples need no more than a copy
    // and a reordering: 8-bit grey, RGB or CMYK, interleaved, without
    // extra samples, in a compression decoded strip by strip.
    void PlanParallelBands(uint16_t compression) {
        parallelRows_ = 0;
        maxHandles_ = static_cast<std::size_t>(-1);
        const bool plain =
            model_ == Model::Grey || model_ == Model::Cmyk || (model_ == Model::Rgb && compression != COMPRESSION_JPEG);
        if (!plain || bits_ != 8 || planes_ != 1 || associated_ || desc_.extraSamples != 0 ||
            !KeptCompression(compression))
            return;
        const std::size_t rowBytes = bandRowBytes_;
        uint32_t rows = 0;
        if (TIFFIsTiled(tiff_)) {
            rows = unitRows_;
        } else {
            uint32_t perStrip = 0;
            TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &perStrip);
            rows = std::min<uint32_t>(perStrip == 0 ? desc_.height : perStrip, desc_.height);
            if (TIFFStripSize(tiff_) != static_cast<tmsize_t>(rows * rowBytes)) return;
        }
        if (rows == 0 || rowBytes * rows > kMaxReaderBuffer) return;
        parallelRows_ = rows;
        // Each handle that decodes keeps its compressed strip (about as
        // large as the decoded one) for reuse: their number is bounded so
        // that together they hold about 16 MiB.
        if (compression != COMPRESSION_NONE)
            maxHandles_ = std::max<std::size_t>(1, (std::size_t{16} << 20) / (rowBytes * rows));
    }

    TIFF* TakeHandle() {
        {
            std::unique_lock<std::mutex> lock(handlesMutex_);
            handleFree_.wait(lock,
                             [&] { return handlesOpen_ < maxHandles_ || !spareHandles_.empty() || !mainHandleTaken_; });
            if (!mainHandleTaken_) {
                mainHandleTaken_ = true;
                return tiff_;
            }
            if (!spareHandles_.empty()) {
                TIFF* handle = spareHandles_.back();
                spareHandles_.pop_back();
                return handle;
            }
            ++handlesOpen_;
        }
        TIFF* handle = TIFFOpen(path_.c_str(), "rm");
        if (handle != nullptr && page_ > 0 && !TIFFSetDirectory(handle, static_cast<tdir_t>(page_))) {
            TIFFClose(handle);
            handle = nullptr;
        }
        if (handle == nullptr) {
            std::lock_guard<std::mutex> lock(handlesMutex_);
            --handlesOpen_;
            handleFree_.notify_one();
        }
        return handle;
    }

    void GiveBackHandle(TIFF* handle) {
        std::lock_guard<std::mutex> lock(handlesMutex_);
        if (handle == tiff_)
            mainHandleTaken_ = false;
        else
            spareHandles_.push_back(handle);
        handleFree_.notify_one();
    }

    // Spare handles read the page they were opened on; a new page needs new ones.
    void CloseSpareHandles() {
        for (TIFF* handle : spareHandles_) TIFFClose(handle);
        spareHandles_.clear();
        handlesOpen_ = 1;
    }

    bool ReadStrips(TIFF* handle, RowBand& band, Problem* problem) {
        for (int done = 0; done < band.count;) {
            const uint32_t top = static_cast<uint32_t>(band.first + done);
            const uint32_t rows = std::min<uint32_t>(parallelRows_, static_cast<uint32_t>(band.count - done));
            unsigned char* at = band.rows + static_cast<std::size_t>(done) * bandRowBytes_;
            const tmsize_t want = static_cast<tmsize_t>(rows * bandRowBytes_);
            if (TIFFReadEncodedStrip(handle, top / parallelRows_, at, want) != want) {
                problem->Set(Fault::Unreadable, TakeTiffError("file is truncated"));
                return false;
            }
            if (desc_.dataType == FRM_DATATYPE_RGB)
                SwapThreeSamples(at, at, static_cast<std::size_t>(rows) * desc_.width);
            done += static_cast<int>(rows);
        }
        return true;
    }

    bool ReadTiles(TIFF* handle, RowBand& band, Problem* problem) {
        const std::size_t pixelBytes = bandRowBytes_ / desc_.width;
        std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(handle)));
        for (int done = 0; done < band.count;) {
            const uint32_t top = static_cast<uint32_t>(band.first + done);
            const uint32_t rows = std::min<uint32_t>(unitRows_, static_cast<uint32_t>(band.count - done));
            unsigned char* at = band.rows + static_cast<std::size_t>(done) * bandRowBytes_;
            for (uint32_t x = 0; x < static_cast<uint32_t>(desc_.width); x += unitWidth_) {
                if (TIFFReadEncodedTile(handle, TIFFComputeTile(handle, x, top, 0, 0), tile.data(),
                                        static_cast<tmsize_t>(tile.size())) < 0) {
                    problem->Set(Fault::Unreadable, TakeTiffError("file is truncated"));
                    return false;
                }
                const uint32_t columns = std::min<uint32_t>(unitWidth_, desc_.width - x);
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(at + r * bandRowBytes_ + x * pixelBytes, tile.data() + r * unitWidth_ * pixelBytes,
                                columns * pixelBytes);
            }
            if (desc_.dataType == FRM_DATATYPE_RGB)
                SwapThreeSamples(at, at, static_cast<std::size_t>(rows) * desc_.width);
            done += static_cast<int>(rows);
        }
        return true;
    }

    // Reads the current directory's tags into desc_ and prepares its rows.
    bool DescribePage() {
        uint32_t width = 0, height = 0;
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
        if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric))
            return Fail(Fault::Unreadable, "TIFF file without a photometric tag");
        if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
            return Fail(Fault::Unreadable, "TIFF file with an invalid size");
        if (width > static_cast<uint32_t>(kMaxWidth)) return Fail(Fault::Unsupported, TooWideText());
        if (!WithinReaderLimits(width, height, 1, &problem_)) return false;
        if (samples == 0) return Fail(Fault::Unreadable, "TIFF file with no samples per pixel");
        const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
        const bool lowBits = bits == 1 || bits == 2 || bits == 4;
        if (bits != 8 && bits != 16 && !lowBits)
            return Fail(Fault::Unsupported,
                        "TIFF images with " + std::to_string(bits) + "-bit samples are not handled");
        if (lowBits && samples != 1)
            return Fail(Fault::Unsupported,
                        "TIFF images with " + std::to_string(bits) + "-bit samples and alpha are not handled");
        // Samples are read as unsigned integers; any other kind would come
        // out as wrong values (a negative signed sample as white).
        uint16_t sampleFormat = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
        if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
            return Fail(Fault::Unsupported, "TIFF images with " + std::string(SampleFormatName(sampleFormat)) + " " +
                                                std::to_string(bits) + "-bit samples are not handled");

        desc_ = ImageDesc{};
        desc_.format = &FindFormat("tiff");
        auto form = std::make_shared<TiffForm>();
        desc_.form = form;
        form->compression = compression;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SUBFILETYPE, &form->subfileType);
        desc_.stored = {CompressionName(compression), PhotometricName(photometric, bits),
                        sampleFormat == SAMPLEFORMAT_VOID ? std::string("undefined, read as unsigned integer")
                                                          : std::string("unsigned integer"),
                        bits};
        row_ = 0;
        model_ = Model::Grey;
        associated_ = false;
        ycbcr_ = YCbCrModel{};
        subH_ = subV_ = 1;
        unitWidth_ = unitRows_ = 0;
        bits_ = bits;
        samples_ = samples;
        int colour = 1;
        switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            form->whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
            form->bilevel = bits == 1;
            model_ = bits >= 8 && !form->whiteIsZero ? Model::Grey : Model::GreyTable;
            if (bits <= 8) GreyScale(bits, form->whiteIsZero, greyTable_);
            if (compression == COMPRESSION_CCITTFAX3)
                TIFFGetFieldDefaulted(tiff_, TIFFTAG_GROUP3OPTIONS, &form->faxOptions);
            break;
        case PHOTOMETRIC_PALETTE:
            if (samples != 1) return Fail(Fault::Unsupported, "palette TIFF images with alpha are not handled");
            if (bits == 16) return Fail(Fault::Unsupported, "16-bit palette TIFF images are not handled");
            if (!ReadPalette()) return false;
            model_ = Model::Palette;
            colour = 3;
            break;
        case PHOTOMETRIC_RGB:
            model_ = Model::Rgb;
            colour = 3;
            break;
        case PHOTOMETRIC_YCBCR:
            if (bits != 8 || samples != 3)
                return Fail(Fault::Unsupported, "YCbCr TIFF images other than 8-bit, three samples are not handled");
            colour = 3;
            if (!DescribeYCbCr(compression, separate)) return false;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (inkSet != INKSET_CMYK)
                return Fail(Fault::Unsupported, "separated TIFF images other than CMYK are not handled");
            model_ = Model::Cmyk;
            colour = 4;
            break;
        default: return Fail(Fault::Unsupported, "TIFF images of this colour model are not handled");
        }
        const int stored = model_ == Model::Palette ? 1 : colour;
        if (samples < stored) return Fail(Fault::Unreadable, "TIFF file with too few samples per pixel");
        desc_.dataType = colour == 1 ? FRM_DATATYPE_GREY : colour == 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_CMYK;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.extraSamples = samples - stored;
        form->alphaKind = extraCount > 0 && extraKinds != nullptr ? extraKinds[0] : EXTRASAMPLE_UNASSALPHA;
        desc_.metadata = ReadTiffMetadata(tiff_);
        desc_.bitsPerSample = bits == 16 ? 16 : 8;
        associated_ = desc_.extraSamples > 0 && form->alphaKind == EXTRASAMPLE_ASSOCALPHA;

        // Interleaved samples of a row as stored: one byte each, or two
        // (in the machine's order) for 16-bit files.
        sampleBytes_ = bits == 16 ? 2 : 1;
        bandRowBytes_ = static_cast<std::size_t>(width) * samples * sampleBytes_;
        if (bandRowBytes_ > kMaxReaderBuffer / 2)
            return Fail(Fault::Unsupported, "TIFF rows this long are not handled");
        deep_.resize(bits == 16 ? static_cast<std::size_t>(width) * samples : 0);
        if (model_ == Model::Palette) pixels_.resize(static_cast<std::size_t>(width) * 3);
        planes_ = separate ? samples : 1;
        // Rows come a scanline at a time where the library streams them;
        // tiles, separate planes, subsampled YCbCr and old-style JPEG come a
        // band of strips or tiles at a time.
        if (TIFFIsTiled(tiff_) || separate || model_ == Model::Packed || compression == COMPRESSION_OJPEG) {
            if (!PrepareBands()) return false;
            PlanParallelBands(compression);
            return true;
        }
        tmsize_t size = TIFFScanlineSize(tiff_);
        const std::size_t packed = (static_cast<std::size_t>(width) * samples * bits + 7) / 8;
        if (size <= 0 || static_cast<std::size_t>(size) < packed)
            return Fail(Fault::Unreadable, "TIFF file with an invalid row size");
        if (static_cast<std::size_t>(size) > kMaxReaderBuffer)
            return Fail(Fault::Unsupported, "TIFF rows this long are not handled");
        line_.resize(static_cast<std::size_t>(size));
        if (bits_ < 8) unpacked_.resize(bandRowBytes_);
        PlanParallelBands(compression);
        return true;
    }

    bool ReadPalette() {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr || green == nullptr ||
            blue == nullptr)
            return Fail(Fault::Unreadable, "palette TIFF file without a colour map");
        const int entries = 1 << bits_;
        // Colour maps hold 16-bit values; some writers store 8-bit ones
        // instead, which shows as no entry above 255.
        bool eightBit = true;
        for (int i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
        palette_.assign(256 * 3, 0);
        for (int i = 0; i < entries; ++i) {
            const uint16_t* maps[] = {red, green, blue};
            for (int c = 0; c < 3; ++c)
                palette_[i * 3 + c] = static_cast<uint8_t>(eightBit ? maps[c][i] : (maps[c][i] + 128) / 257);
        }
        return true;
    }

    bool DescribeYCbCr(uint16_t compression, bool separate) {
        if (compression == COMPRESSION_JPEG) {
            if (separate)
                return Fail(Fault::Unsupported, "JPEG-compressed YCbCr TIFF images in separate planes are not handled");
            // The JPEG codec converts to RGB and undoes the subsampling.
            TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            model_ = Model::Rgb;
            return true;
        }
        uint16_t h = 2, v = 2;
        float* luma = nullptr;
        float* reference = nullptr;
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
        // Without the tag, the weights are exactly those of Rec. 601.
        if (TIFFGetField(tiff_, TIFFTAG_YCBCRCOEFFICIENTS, &luma) && luma != nullptr) {
            ycbcr_.lumaRed = luma[0];
            ycbcr_.lumaGreen = luma[1];
            ycbcr_.lumaBlue = luma[2];
        }
        if (TIFFGetFieldDefaulted(tiff_, TIFFTAG_REFERENCEBLACKWHITE, &reference) && reference != nullptr)
            for (int i = 0; i < 6; ++i) ycbcr_.reference[i] = reference[i];
        if (!YCbCrModelValid(ycbcr_)) return Fail(Fault::Unreadable, "TIFF file with invalid YCbCr coefficients");
        auto valid = [](uint16_t s) { return s == 1 || s == 2 || s == 4; };
        if (!valid(h) || !valid(v)) return Fail(Fault::Unreadable, "TIFF file with invalid YCbCr subsampling");
        subH_ = h;
        subV_ = v;
        if (h == 1 && v == 1) {
            model_ = Model::YCbCr;
            return true;
        }
        if (separate)
            return Fail(Fault::Unsupported, "subsampled YCbCr TIFF images in separate planes are not handled");
        model_ = Model::Packed;
        return true;
    }

    // Sets up reading a band of whole strips or tiles at a time.
    bool PrepareBands() {
        const uint32_t height = static_cast<uint32_t>(desc_.height);
        tmsize_t unitSize = 0;
        if (TIFFIsTiled(tiff_)) {
            TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &unitWidth_);
            TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &unitRows_);
            if (unitWidth_ == 0 || unitRows_ == 0)
                return Fail(Fault::Unreadable, "TIFF file with an invalid tile size");
            unitSize = TIFFTileSize(tiff_);
            unitRowBytes_ = TIFFTileRowSize(tiff_);
        } else {
            uint32_t rowsPerStrip = height;
            TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            unitWidth_ = static_cast<uint32_t>(desc_.width);
            unitRows_ = rowsPerStrip == 0 ? height : std::min(rowsPerStrip, height);
            unitSize = TIFFStripSize(tiff_);
            unitRowBytes_ = TIFFScanlineSize(tiff_);
        }
        if (unitSize <= 0) return Fail(Fault::Unreadable, "TIFF file with an invalid strip or tile size");
        // What one unit must hold: its rows of samples, or of YCbCr blocks.
        std::size_t needed = 0;
        const std::size_t unitSamples = static_cast<std::size_t>(unitWidth_) * (planes_ == 1 ? samples_ : 1);
        if (model_ == Model::Packed) {
            if ((unitRows_ % subV_ != 0 && unitRows_ < height) || (TIFFIsTiled(tiff_) && unitWidth_ % subH_ != 0))
                return Fail(Fault::Unreadable, "TIFF file whose strips or tiles split its YCbCr blocks");
            blocksAcross_ = (unitWidth_ + subH_ - 1) / subH_;
            unitRowBytes_ = static_cast<tmsize_t>(blocksAcross_ * (subH_ * subV_ + 2));
            needed = static_cast<std::size_t>(unitRowBytes_) * ((unitRows_ + subV_ - 1) / subV_);
        } else {
            if (unitRowBytes_ <= 0 || static_cast<std::size_t>(unitRowBytes_) < (unitSamples * bits_ + 7) / 8)
                return Fail(Fault::Unreadable, "TIFF file with an invalid row size");
            needed = static_cast<std::size_t>(unitRowBytes_) * unitRows_;
        }
        if (static_cast<std::size_t>(unitSize) > kMaxReaderBuffer || needed > kMaxReaderBuffer ||
            bandRowBytes_ * unitRows_ > kMaxReaderBuffer - static_cast<std::size_t>(unitSize))
            return Fail(Fault::Unsupported, "TIFF strips or tiles this large are not handled");
        unit_.resize(std::max(static_cast<std::size_t>(unitSize), needed));
        band_.resize(bandRowBytes_ * unitRows_);
        return true;
    }

    // Reads the strips or tiles, of every plane, that cover rows top.. into
    // the band as interleaved samples, one byte each.
    bool FillBand(uint32_t top) {
        const uint32_t rows = std::min<uint32_t>(unitRows_, desc_.height - top);
        for (int plane = 0; plane < planes_; ++plane) {
            for (uint32_t x = 0; x < static_cast<uint32_t>(desc_.width); x += unitWidth_) {
                if (!ReadUnit(x, top, rows, static_cast<uint16_t>(plane))) return false;
                const uint32_t columns = std::min<uint32_t>(unitWidth_, desc_.width - x);
                if (model_ == Model::Packed) {
                    UnpackYCbCr(x, rows, columns);
                    continue;
                }
                for (uint32_t r = 0; r < rows; ++r) {
                    const unsigned char* from = unit_.data() + r * static_cast<std::size_t>(unitRowBytes_);
                    unsigned char* to =
                        band_.data() + r * bandRowBytes_ + static_cast<std::size_t>(x) * samples_ * sampleBytes_;
                    if (planes_ > 1) {
                        for (uint32_t c = 0; c < columns; ++c)
                            std::memcpy(to + (c * samples_ + plane) * sampleBytes_, from + c * sampleBytes_,
                                        sampleBytes_);
                    } else if (bits_ < 8) {
                        UnpackSamples(from, bits_, columns, to);
                    } else {
                        std::memcpy(to, from, static_cast<std::size_t>(columns) * samples_ * sampleBytes_);
                    }
                }
            }
        }
        return true;
    }

    bool ReadUnit(uint32_t x, uint32_t top, uint32_t rows, uint16_t plane) {
        if (TIFFIsTiled(tiff_)) {
            if (TIFFReadTile(tiff_, unit_.data(), x, top, 0, plane) < 0)
                return Fail(Fault::Unreadable, TakeTiffError("file is truncated"));
            return true;
        }
        const uint32_t strip = TIFFComputeStrip(tiff_, top, plane);
        const tmsize_t got = TIFFReadEncodedStrip(tiff_, strip, unit_.data(), static_cast<tmsize_t>(unit_.size()));
        const std::size_t blockRows = model_ == Model::Packed ? (rows + subV_ - 1) / subV_ : rows;
        if (got < 0 || static_cast<std::size_t>(got) < blockRows * static_cast<std::size_t>(unitRowBytes_))
            return Fail(Fault::Unreadable, TakeTiffError("file is truncated"));
        return true;
    }

    // Converts the YCbCr blocks of the unit read at column x to RGB in the
    // band; each block's one Cb and Cr serve all of its pixels.
    void UnpackYCbCr(uint32_t x, uint32_t rows, uint32_t columns) {
        const int lumas = subH_ * subV_;
        for (uint32_t top = 0; top < rows; top += subV_) {
            const unsigned char* block = unit_.data() + (top / subV_) * static_cast<std::size_t>(unitRowBytes_);
            for (uint32_t left = 0; left < columns; left += subH_, block += lumas + 2) {
                for (int dy = 0; dy < subV_ && top + dy < rows; ++dy)
                    for (int dx = 0; dx < subH_ && left + dx < columns; ++dx) {
                        unsigned char* rgb =
                            band_.data() + (top + dy) * bandRowBytes_ + (x + left + dx) * std::size_t{3};
                        YCbCrToRgb(ycbcr_, block[dy * subH_ + dx], block[lumas], block[lumas + 1], rgb);
                    }
            }
        }
    }

    // Turns a row of stored samples (one byte each) into the 8-bit samples
    // Split takes, in place where the layout stays.
    const unsigned char* Convert(unsigned char* samples) {
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        unsigned char* out = samples;
        // Associated alpha is undone on the stored values, before any table.
        if (associated_) Unpremultiply(samples, width, ColourSamples(desc_.dataType), samples_);
        switch (model_) {
        case Model::GreyTable:
            for (std::size_t i = 0; i < width; ++i) samples[i * samples_] = greyTable_[samples[i * samples_]];
            break;
        case Model::Palette:
            for (std::size_t i = 0; i < width; ++i) std::memcpy(&pixels_[i * 3], &palette_[samples[i] * 3], 3);
            out = pixels_.data();
            break;
        case Model::YCbCr:
            for (std::size_t i = 0; i < width; ++i) {
                unsigned char* p = samples + i * samples_;
                YCbCrToRgb(ycbcr_, p[0], p[1], p[2], p);
            }
            break;
        default: break;
        }
        return out;
    }

    // The same for 16-bit samples, in place.
    void Convert16(uint16_t* samples) {
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        if (associated_) Unpremultiply16(samples, width, ColourSamples(desc_.dataType), samples_);
        if (model_ == Model::GreyTable)
            for (std::size_t i = 0; i < width; ++i)
                samples[i * samples_] = static_cast<uint16_t>(65535 - samples[i * samples_]);
    }

    bool Fail(Fault fault, const std::string& text) {
        problem_.Set(fault, text);
        Close();
        return false;
    }
    void Close() {
        if (tiff_ != nullptr) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

    TIFF* tiff_ = nullptr;
    int pages_ = 1, page_ = 0;
    Model model_ = Model::Grey;
    int bits_ = 8, samples_ = 1, planes_ = 1;
    std::size_t sampleBytes_ = 1;
    std::vector<uint16_t> deep_;  // a 16-bit row, aligned for its samples
    bool associated_ = false;
    uint8_t greyTable_[256] = {};
    std::vector<uint8_t> palette_;  // 256 RGB entries
    YCbCrModel ycbcr_;
    int subH_ = 1, subV_ = 1;
    // Scanline reading: the row as stored and, below 8 bits, unpacked.
    std::vector<unsigned char> line_, unpacked_;
    // Band reading: one strip or tile, and the band of rows it fills.
    uint32_t unitWidth_ = 0, unitRows_ = 0;
    tmsize_t unitRowBytes_ = 0;
    std::size_t blocksAcross_ = 0;
    std::vector<unsigned char> unit_, band_;
    std::size_t bandRowBytes_ = 0;
    std::vector<unsigned char> pixels_;  // palette rows expanded to RGB
    uint32_t row_ = 0;
    // Bands read apart: rows of a strip or tile (0: row by row), and the
    // handles that read them, the main one and spares on the same page.
    std::string path_;
    uint32_t parallelRows_ = 0;
    std::mutex handlesMutex_;
    std::condition_variable handleFree_;
    bool mainHandleTaken_ = false;
    std::size_t handlesOpen_ = 1;
    std::size_t maxHandles_ = static_cast<std::size_t>(-1);
    std::vector<TIFF*> spareHandles_;
};

}  // namespace

std::unique_ptr<ImageReader> OpenTiff(const std::string& path, std::FILE*, Problem* problem) {
    return OpenCodecReader<TiffReader>(problem, path);
}

}  // namespace images
