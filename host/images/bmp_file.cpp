// Windows bitmaps: 1, 4 and 8-bit palette images (read as grey when every
// palette entry is grey), 24-bit, and 32-bit with or without bit-field masks
// (alpha when the masks give one); bottom-up or top-down. Written as 8-bit
// grey with a grey palette, 24-bit RGB, or 32-bit RGB with alpha; a
// two-level result without alpha as 1-bit (black and white) or 4-bit (its
// eight colours) palette indices.
//
// Every size in the headers is checked before it is used: the pixel data
// must start after the headers, rows are read one at a time, and a colour
// index beyond the palette is an error, not a read outside it.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec.h"
#include "formats.h"
#include "packed_rows.h"

namespace images {

namespace {

// BMP numbers are little-endian. Putting them together byte by byte works on any host and at any
// alignment: 28 00 in hex reads as 40.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more moved up 24 places
    // would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Keeps the low 16 bits and drops the rest, which Put32 relies on for its first half. Put32 stores
// 0x12345678 as 78 56 34 12.
void Put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCompressionRgb = 0, kCompressionRle8 = 1, kCompressionRle4 = 2, kCompressionBitFields = 3,
                   kCompressionJpeg = 4, kCompressionPng = 5, kCompressionAlphaBitFields = 6;

// One channel of a 32-bit pixel: its mask, where it starts and how wide it is.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    // False when the mask's bits are not one run.
    bool Set(uint32_t m) {
        // Finds the run of ones: 0x00FF0000 gives shift 16 and 8 bits. Whatever is left of 'm'
        // after the run is a second run, so 0x00F0F000 is refused.
        mask = m;
        shift = bits = 0;
        // An empty mask is accepted here and left to the caller to judge. It has to return early,
        // because the loop below would never find a set bit.
        if (m == 0) return true;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
        return m == 0;
    }
    // The channel's value in 'pixel' as the nearest 8-bit value.
    unsigned char Get(uint32_t pixel) const {
        // Scales to 0..255 with rounding: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132.
        // The arithmetic has 64 bits because a mask may be 32 bits wide. An empty mask would
        // divide by zero, so Get is called only for channels whose mask is set.
        const uint64_t v = (pixel & mask) >> shift;
        if (bits == 8) return static_cast<unsigned char>(v);
        const uint64_t top = (uint64_t{1} << bits) - 1;
        return static_cast<unsigned char>((v * 255 + top / 2) / top);
    }
};

// Open has to succeed before ReadRow is used. It settles the layout, the palette or masks and the
// buffers, and ReadRow then gives the rows from the top of the image down. The first failure is
// kept in 'problem_' and ends the reading. The reader owns the file and closes it.
class BmpReader final : public ImageReader {
public:
    explicit BmpReader(std::FILE* file) : file_(file) {}
    ~BmpReader() override {
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Open() {
        // Reads four bytes past the file header: they hold the length of the info header, which
        // decides how much to read next.
        unsigned char head[kFileHeaderBytes + 4];
        if (!Read(head, sizeof head)) return false;
        if (head[0] != 'B' || head[1] != 'M') return Fail(Fault::Unreadable, "not a BMP file");
        pixelOffset_ = U32(head + 10);
        const uint32_t infoBytes = U32(head + 14);
        if (infoBytes != 12 && infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 108 &&
            infoBytes != 124)
            return Fail(Fault::Unsupported,
                        "BMP files with a " + std::to_string(infoBytes) + "-byte header are not handled");
        // 124 is the largest length let through above, so the read fits. A shorter header leaves
        // zeros behind it, and the length is put back so that offsets match the format's own.
        unsigned char info[124] = {};
        Put32(info, infoBytes);
        if (!Read(info + 4, infoBytes - 4)) return false;
        // Counts the header bytes used so far, including masks and palette as they are read, for
        // the check on the pixel offset below.
        uint32_t position = kFileHeaderBytes + infoBytes;

        long width, height;
        uint32_t compression = kCompressionRgb, colours = 0;
        const bool core = infoBytes == 12;
        if (core) {
            // The 12-byte header has unsigned 16-bit sizes and no compression, resolution or
            // palette count, so its images are bottom-up and uncompressed.
            width = U16(info + 4);
            height = U16(info + 6);
        } else {
            // Read as signed, because a negative height marks a top-down file and a negative width
            // has to be refused.
            width = static_cast<int32_t>(U32(info + 4));
            height = static_cast<int32_t>(U32(info + 8));
            compression = U32(info + 16);
            colours = U32(info + 32);
            // Pixels per metre; zero (or less) when the writer gave none.
            const int32_t xPerMetre = static_cast<int32_t>(U32(info + 24)),
                          yPerMetre = static_cast<int32_t>(U32(info + 28));
            if (xPerMetre > 0 && yPerMetre > 0) {
                auto metadata = std::make_shared<Metadata>();
                // Pixels per metre become pixels per centimetre: 2835 gives 28.35.
                metadata->resolution = MakeResolution(xPerMetre / 100.0, yPerMetre / 100.0, ResolutionUnit::Centimetre);
                if (metadata->resolution) desc_.metadata = metadata;
            }
        }
        // The planes and depth follow the two sizes, which take two bytes each in the 12-byte
        // header and four in the others.
        const int planes = U16(info + (core ? 8 : 12));
        bpp_ = U16(info + (core ? 10 : 14));
        // INT32_MIN is refused because its negation below would overflow where long has 32 bits.
        if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN)
            return Fail(Fault::Unreadable, "malformed BMP header");
        topDown_ = height < 0;
        if (topDown_) height = -height;

        if (compression == kCompressionRle8 || compression == kCompressionRle4)
            return Fail(Fault::Unsupported, "run-length compressed BMP files are not handled");
        if (compression == kCompressionJpeg || compression == kCompressionPng)
            return Fail(Fault::Unsupported, "BMP files holding JPEG or PNG data are not handled");
        if (compression != kCompressionRgb && compression != kCompressionBitFields &&
            compression != kCompressionAlphaBitFields)
            return Fail(Fault::Unreadable, "malformed BMP header: unknown compression " + std::to_string(compression));
        if (bpp_ == 16) return Fail(Fault::Unsupported, "16-bit BMP files are not handled");
        if (bpp_ != 1 && bpp_ != 4 && bpp_ != 8 && bpp_ != 24 && bpp_ != 32)
            return Fail(Fault::Unreadable, "malformed BMP header: " + std::to_string(bpp_) + " bits a pixel");
        // The masks are applied to 32-bit pixels only, so at any other depth they would go unused.
        if (compression != kCompressionRgb && bpp_ != 32)
            return Fail(Fault::Unreadable,
                        "malformed BMP header: bit-field masks on a " + std::to_string(bpp_) + "-bit image");

        if (bpp_ == 32) {
            // The layout without masks: blue, green, red and a fourth byte. The last mask is 0, so
            // that byte is ignored and not taken for alpha.
            uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
            if (compression != kCompressionRgb) {
                // Masks are part of the larger headers, or follow the 40-byte one.
                const uint32_t count = compression == kCompressionAlphaBitFields ? 4 : 3;
                unsigned char extra[16];
                const unsigned char* at = info + 40;
                if (infoBytes == 40) {
                    if (!Read(extra, count * 4)) return false;
                    // The masks lie between the header and the pixels, so they count as header
                    // bytes too.
                    position += count * 4;
                    at = extra;
                }
                // The alpha mask is taken only when the compression type announces four masks or
                // the header is long enough to hold it. Otherwise it is 0, and the unfilled end of
                // 'extra' is not read.
                for (uint32_t i = 0; i < 4; ++i) masks[i] = i < count || infoBytes >= 56 ? U32(at + 4 * i) : 0;
            }
            for (int i = 0; i < 4; ++i)
                if (!channels_[i].Set(masks[i]) || (i < 3 && masks[i] == 0))
                    return Fail(Fault::Unreadable,
                                "malformed BMP header: a colour mask is empty or not one run of bits");
        }

        if (bpp_ <= 8) {
            const uint32_t most = 1u << bpp_;
            // Bounds the palette by the depth, 16 entries at 4 bits and 256 at most, so it fits
            // both 'entries' and 'palette_'.
            if (colours > most)
                return Fail(Fault::Unreadable, "malformed BMP header: more palette entries than the depth can index");
            // A count of zero stands for a full palette: 256 entries at 8 bits.
            paletteSize_ = colours == 0 ? most : colours;
            // The 12-byte header's palette has no fourth, unused byte in its entries.
            const uint32_t entryBytes = core ? 3 : 4;
            unsigned char entries[256 * 4];
            if (!Read(entries, paletteSize_ * entryBytes)) return false;
            position += paletteSize_ * entryBytes;
            bool grey = true;
            for (uint32_t i = 0; i < paletteSize_; ++i) {
                const unsigned char* e = entries + i * entryBytes;
                std::memcpy(palette_[i], e, 3);  // blue, green, red: the frame's order
                grey = grey && e[0] == e[1] && e[1] == e[2];
            }
            // This decides the size of every row handed out: one byte a pixel for grey, three for
            // RGB.
            desc_.dataType = grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB;
        } else {
            desc_.dataType = FRM_DATATYPE_RGB;
            desc_.extraSamples = bpp_ == 32 && channels_[3].mask != 0 ? 1 : 0;
        }
        // A gap after the headers is allowed, since ReadRow seeks to the offset; only an overlap
        // is refused.
        if (pixelOffset_ < position)
            return Fail(Fault::Unreadable, "malformed BMP header: the pixels start inside the headers");

        desc_.format = &FindFormat("bmp");
        desc_.stored.compression = compression == kCompressionRgb ? "none" : "bit fields";
        desc_.stored.colour = bpp_ <= 8                ? "palette of " + std::to_string(paletteSize_) + " colours"
                              : desc_.extraSamples > 0 ? "RGB with alpha"
                                                       : "RGB";
        desc_.stored.bits = bpp_;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        // Comes before the row buffers are sized from the width.
        if (width > kMaxWidth) return Fail(Fault::Unsupported, TooWideText());
        // Rows are padded to whole groups of four bytes. Five pixels at 24 bits are 120 bits, so
        // (120 + 31) / 32 * 4 = 16 bytes, one of them padding.
        stride_ = (static_cast<uint64_t>(width) * bpp_ + 31) / 32 * 4;
        // fseek takes a long, so every row has to start within LONG_MAX, which is 2 GB where long
        // has 32 bits.
        if (pixelOffset_ + stride_ * static_cast<uint64_t>(height) > static_cast<uint64_t>(LONG_MAX))
            return Fail(Fault::Unsupported, "the BMP file is too large to be read here");
        raw_.resize(stride_);
        if (desc_.extraSamples > 0) pixels_.resize(static_cast<std::size_t>(width) * 4);
        return true;
    }

    // Gives the next row in the frame's order of blue, green, red. Returns false once all rows are
    // read or after a failure.
    bool ReadRow(unsigned char* row) override {
        if (file_ == nullptr || problem_ || rowsRead_ >= desc_.height) return false;
        // Bottom-up files store the last row first.
        const uint64_t fileRow = topDown_ ? rowsRead_ : desc_.height - 1 - rowsRead_;
        ++rowsRead_;
        // In a bottom-up file of 3 rows with a stride of 16 and pixels at 54, the image's first
        // row is at 54 + 2 * 16 = 86.
        if (std::fseek(file_, static_cast<long>(pixelOffset_ + fileRow * stride_), SEEK_SET) != 0)
            return Fail(Fault::Unreadable, std::strerror(errno));
        if (!Read(raw_.data(), raw_.size())) return false;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        if (bpp_ == 24) {
            // The file already has the frame's byte order. Only the pixels are copied; the padding
            // stays in 'raw_'.
            std::memcpy(row, raw_.data(), width * 3);
            return true;
        }
        if (bpp_ == 32) {
            // Without alpha the pixels go straight into the caller's row. With it, four samples a
            // pixel are gathered in 'pixels_' first, and Split then separates the colours from the
            // alpha.
            unsigned char* out = desc_.extraSamples > 0 ? pixels_.data() : row;
            const int step = desc_.extraSamples > 0 ? 4 : 3;
            for (std::size_t x = 0; x < width; ++x, out += step) {
                const uint32_t pixel = U32(&raw_[x * 4]);
                // 'channels_' runs red, green, blue while the row runs blue, green, red, hence the
                // reversed indices.
                out[0] = channels_[2].Get(pixel);
                out[1] = channels_[1].Get(pixel);
                out[2] = channels_[0].Get(pixel);
                if (step == 4) out[3] = channels_[3].Get(pixel);
            }
            if (desc_.extraSamples > 0) Split(pixels_.data(), row, false, false);
            return true;
        }
        const bool grey = desc_.dataType == FRM_DATATYPE_GREY;
        const int perByte = 8 / bpp_, mask = (1 << bpp_) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            // The leftmost pixel is in a byte's highest bits. At 4 bits, pixel 0 is shifted by 4
            // and pixel 1 by 0; at 1 bit, pixel 10 is in byte 1 and shifted by 5.
            const int shift = 8 - bpp_ * (static_cast<int>(x % perByte) + 1);
            const uint32_t index = (raw_[x / perByte] >> shift) & mask;
            // A palette may be shorter than the depth allows: with 10 entries at 4 bits, index 10
            // is the first one refused.
            if (index >= paletteSize_)
                return Fail(Fault::Unreadable,
                            "a pixel's colour index " + std::to_string(index) + " is beyond the palette");
            // A grey palette has three equal bytes in each entry, so the first is enough.
            if (grey)
                row[x] = palette_[index][0];
            else
                std::memcpy(row + 3 * x, palette_[index], 3);
        }
        return true;
    }

private:
    // Reads all the bytes or fails; a short read without a stream error means the file ended
    // early.
    bool Read(unsigned char* into, std::size_t bytes) {
        if (std::fread(into, 1, bytes, file_) == bytes) return true;
        return Fail(Fault::Unreadable, std::ferror(file_) ? std::strerror(errno) : "file is truncated");
    }
    // Returns false so that callers can record the reason and leave in one statement.
    bool Fail(Fault fault, const std::string& text) {
        problem_.Set(fault, text);
        return false;
    }

    std::FILE* file_;
    uint32_t pixelOffset_ = 0;
    int bpp_ = 0;
    bool topDown_ = false;
    // Bytes from one stored row to the next, padding included.
    uint64_t stride_ = 0;
    uint32_t paletteSize_ = 0;
    unsigned char palette_[256][3] = {};  // blue, green, red
    Channel channels_[4];                 // red, green, blue, alpha of a 32-bit pixel
    std::vector<unsigned char> raw_;      // one row of the file
    std::vector<unsigned char> pixels_;   // one row of blue, green, red, alpha
    // Counts rows from the top of the image, whichever way the file stores them.
    int rowsRead_ = 0;
};

// The constructor works out the layout, Start writes the headers and palette, WriteRow takes the
// rows from the top down, and Finish flushes and closes. The first failure is kept in 'problem_'
// and makes later calls return false. The writer owns the file, and the destructor closes it if
// Finish did not.
class BmpWriter final : public ImageWriter {
public:
    BmpWriter(std::FILE* file, const ImageDesc& desc, ExtraRows* extras) : file_(file) {
        desc_ = desc;
        extras_ = extras;
        grey_ = desc.dataType == FRM_DATATYPE_GREY;
        // A two-level result: grey at 1 bit (black, white), RGB at 4 bits
        // (the eight colours of packed_rows.h).
        const bool twoLevel = desc.twoLevel && desc.extraSamples == 0 && desc.dataType != FRM_DATATYPE_CMYK;
        bpp_ = twoLevel ? (grey_ ? 1 : 4) : grey_ ? 8 : desc.extraSamples > 0 ? 32 : 24;
        colours_ = bpp_ == 1 ? 2 : bpp_ == 4 ? 8 : grey_ ? 256 : 0;
        stride_ = (static_cast<uint64_t>(desc.width) * bpp_ + 31) / 32 * 4;
        // Alpha needs a mask of its own, which the 40-byte header has no field for.
        infoBytes_ = bpp_ == 32 ? 108 : 40;
        // The pixels follow the palette directly: 14 + 40 + 256 * 4 = 1078 for 8-bit grey, 62 for
        // 1 bit, 86 for 4 bits and 54 for 24 bits.
        pixelOffset_ = kFileHeaderBytes + infoBytes_ + colours_ * 4;
        // The zeros matter: plain rows are copied without their padding, which keeps these bytes.
        raw_.assign(stride_, 0);
        if (bpp_ == 32) pixels_.resize(static_cast<std::size_t>(desc.width) * 4);
    }
    ~BmpWriter() override {
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Start() {
        const uint64_t fileBytes = pixelOffset_ + stride_ * static_cast<uint64_t>(desc_.height);
        // The header has 32 bits for the file's size, and fseek needs each row's position to fit a
        // long.
        if (fileBytes > UINT32_MAX || fileBytes > static_cast<uint64_t>(LONG_MAX)) {
            problem_.Set(Fault::Unsupported, "the image is too large for a BMP file");
            return false;
        }
        // Bottom-up, as most readers expect, wherever the output can seek;
        // top-down into a pipe or a device.
        bottomUp_ = std::fseek(file_, 0, SEEK_CUR) == 0;
        // Starts as zeros, so every field not set below, such as a missing resolution, is written
        // as 0.
        std::vector<unsigned char> head(pixelOffset_, 0);
        head[0] = 'B';
        head[1] = 'M';
        Put32(&head[2], static_cast<uint32_t>(fileBytes));
        Put32(&head[10], pixelOffset_);
        unsigned char* info = &head[kFileHeaderBytes];
        Put32(info, infoBytes_);
        Put32(info + 4, static_cast<uint32_t>(desc_.width));
        // A negative height tells readers that the first stored row is the top one; 2 rows become
        // 0xFFFFFFFE.
        Put32(info + 8, static_cast<uint32_t>(bottomUp_ ? desc_.height : -desc_.height));
        Put16(info + 12, 1);
        Put16(info + 14, static_cast<uint32_t>(bpp_));
        // A resolution without a unit can't be turned into pixels per metre, so the fields stay 0,
        // which BmpReader takes as not given.
        if (desc_.metadata && desc_.metadata->resolution && desc_.metadata->resolution->unit != ResolutionUnit::None) {
            const Resolution& r = *desc_.metadata->resolution;
            Put32(info + 24, WholePixelsPerMetre(r.x, r.unit));
            Put32(info + 28, WholePixelsPerMetre(r.y, r.unit));
        }
        Put32(info + 16, bpp_ == 32 ? kCompressionBitFields : kCompressionRgb);
        Put32(info + 20, static_cast<uint32_t>(stride_ * static_cast<uint64_t>(desc_.height)));
        // The count matters at 4 bits: only 8 of 16 possible entries are written, and a 0 here
        // would mean all 16.
        if (colours_ > 0) Put32(info + 32, colours_);
        for (uint32_t i = 0; i < colours_; ++i) {
            // Palette entries are stored blue, green, red, 0.
            const uint32_t entry = bpp_ == 1   ? (i != 0 ? 0xFFFFFFu : 0)
                                   : bpp_ == 4 ? (kTwoLevelColours[i][2] | kTwoLevelColours[i][1] << 8 |
                                                  static_cast<uint32_t>(kTwoLevelColours[i][0]) << 16)
                                               : i * 0x010101u;
            // Put32 stores the low byte first, so blue belongs in the low byte of 'entry'. Grey
            // 128 is 0x808080 and is stored as 80 80 80 00.
            Put32(info + infoBytes_ + 4 * i, entry);
        }
        if (bpp_ == 32) {
            // The masks describe bytes in the order blue, green, red, alpha, which is how WriteRow
            // stores a 32-bit pixel.
            Put32(info + 40, 0x00FF0000);
            Put32(info + 44, 0x0000FF00);
            Put32(info + 48, 0x000000FF);
            Put32(info + 52, 0xFF000000);
            Put32(info + 56, 0x73524742);  // colour space "sRGB"
        }
        // Leaves the file at the start of the pixels, where top-down rows simply follow one
        // another.
        return Put(head.data(), head.size());
    }

    bool WriteRow(const unsigned char* row) override {
        if (file_ == nullptr || problem_ || rowsWritten_ >= desc_.height) return false;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        if (bpp_ == 32) {
            // Puts the alpha from the extra rows back between the colours, the reverse of what
            // Split does in the reader.
            Join(row, pixels_.data(), 1, false, false);
            // Four bytes a pixel need no padding, so this fills the whole stored row.
            std::memcpy(raw_.data(), pixels_.data(), width * 4);
        } else if (bpp_ == 1) {
            PackGreyBits(row, width, false, raw_.data());
        } else if (bpp_ == 4) {
            PackColourNibbles(row, width, raw_.data());
        } else {
            std::memcpy(raw_.data(), row, width * (grey_ ? 1 : 3));
        }
        if (bottomUp_) {
            // The image's first row goes to the end of the file. With 3 rows, a stride of 16 and
            // pixels at 54, the rows are written at 86, 70 and 54.
            const uint64_t at = pixelOffset_ + (desc_.height - 1 - static_cast<uint64_t>(rowsWritten_)) * stride_;
            if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) return Fail();
        }
        ++rowsWritten_;
        return Put(raw_.data(), raw_.size());
    }

    // Buffered bytes may fail to reach the disk only now, so flush, stream error and close are
    // each checked. The file is closed even after a failed flush, and the null pointer keeps the
    // destructor from closing it again.
    bool Finish() override {
        if (file_ == nullptr || problem_) return false;
        bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
        return ok ? true : Fail();
    }

private:
    // Fail runs only after a short write; it records the reason and makes the whole expression
    // false.
    bool Put(const void* data, std::size_t size) { return std::fwrite(data, 1, size, file_) == size || Fail(); }
    bool Fail() {
        problem_.Set(Fault::WriteFailed, std::strerror(errno));
        return false;
    }

    std::FILE* file_;
    // Start settles 'bottomUp_' by trying to seek, and WriteRow has to follow the order the header
    // then states.
    bool grey_ = false, bottomUp_ = true;
    int bpp_ = 24;
    uint32_t colours_ = 0;  // palette entries
    uint32_t infoBytes_ = 40, pixelOffset_ = 0;
    uint64_t stride_ = 0;
    std::vector<unsigned char> raw_;     // one row as stored, padded to four bytes
    std::vector<unsigned char> pixels_;  // one row of blue, green, red, alpha
    // Counts rows from the top of the image; a bottom-up row's place in the file is worked out
    // from it.
    int rowsWritten_ = 0;
};

}  // namespace

// The path goes unused, as everything is read through 'file'.
std::unique_ptr<ImageReader> OpenBmp(const std::string&, std::FILE* file, Problem* problem) {
    return OpenCodecReader<BmpReader>(problem, file);
}

std::unique_ptr<ImageWriter> CreateBmp(std::FILE* file, const std::string&, const ImageDesc& desc, ExtraRows* extras,
                                       Problem* problem) {
    return StartCodecWriter<BmpWriter>(problem, file, desc, extras);
}

}  // namespace images
