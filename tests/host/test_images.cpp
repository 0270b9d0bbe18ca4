// Whole-image writers and readers over the format libraries, for tests.
#include "test_images.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace hosttest {

// Supplies tests with pictures, with files of those pictures in several formats, and with plain
// decoders to check results against. A picture is generated in memory with interleaved samples, a
// writer stores it through the format's library or byte by byte, and a reader turns a file back
// into samples that can be compared with a computed expectation. The writers and readers for PNG
// rows and JPEG are split in two: an inner function holds the setjmp point to which library errors
// jump back, while the outer one owns the file and library structures and releases them on success
// and failure alike.
Picture Pattern(int width, int height, int channels) {
    Picture p{width, height, channels, std::vector<uint8_t>(static_cast<size_t>(width) * height * channels)};
    // The steps are odd, so a channel runs through all 256 values before it repeats. Pixel 1 of a
    // four-channel picture is 1, 57, 131, 251, which makes swapped channels visible.
    const int steps[] = {1, 7, 31, 101};
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < channels; ++c)
            p.samples[static_cast<size_t>(i) * channels + c] = static_cast<uint8_t>((i * steps[c % 4] + c * 50) & 255);
    return p;
}

// Level 0 and level 1 both give threshold 100, whose cut is 255. Level 51 gives threshold 50 and
// the cut (50 * 255 + 50) / 100 = 128, so 127 becomes 0 and 128 becomes 255.
uint8_t ThresholdOracle(int level, uint8_t value) {
    int threshold = level == 0 ? 100 : 101 - level;
    // Reached with level 101: the value passes through unchanged and is not turned into 255.
    if (threshold == 0) return value;
    int cut = (threshold * 255 + 50) / 100;
    return value >= cut ? 255 : 0;
}

// Applies one level per colour channel. Channels from colourChannels upwards, such as alpha, keep
// their input values, and levels needs an entry for each colour channel present.
Picture Expected(const Picture& in, int colourChannels, const std::vector<int>& levels) {
    Picture out = in;
    for (size_t i = 0; i < out.samples.size(); ++i) {
        // Samples are interleaved, so the index modulo the channel count is the channel.
        int c = static_cast<int>(i % in.channels);
        if (c < colourChannels) out.samples[i] = ThresholdOracle(levels[c], in.samples[i]);
    }
    return out;
}

// --- PNG, through the library's whole-image interface -------------------------

namespace {

// These are the 8-bit formats of libpng's simplified interface; a count outside 1 to 3 is treated
// as RGBA.
png_uint_32 PngFormat(int channels) {
    switch (channels) {
    case 1: return PNG_FORMAT_GRAY;
    case 2: return PNG_FORMAT_GA;
    case 3: return PNG_FORMAT_RGB;
    default: return PNG_FORMAT_RGBA;
    }
}

// Kept by the caller of WritePngRows, so the handles are still reachable for cleanup after libpng
// has jumped out of the writing code.
struct PngWrite {
    png_structp png;
    png_infop info;
    std::FILE* file;
};

// The rows must already be in the file's own layout: packed bits for depth 1, big-endian pairs for
// depth 16. The palette, if given, is a run of red, green, blue triples. Height must not be zero
// because it divides the buffer into rows.
bool WritePngRows(PngWrite* w, int width, int height, int bitDepth, int colourType, const std::vector<uint8_t>& rows,
                  const std::vector<uint8_t>* palette, bool interlaced) {
    // A libpng error returns here a second time with a nonzero value, which becomes the false
    // result. The jump point must be set before the first call that can fail.
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_init_io(w->png, w->file);
    png_set_IHDR(w->png, w->info, width, height, bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        std::vector<png_color> colours(palette->size() / 3);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = {(*palette)[3 * i], (*palette)[3 * i + 1], (*palette)[3 * i + 2]};
        // The palette has to be set before png_write_info, which writes the chunks that precede
        // the pixel data.
        png_set_PLTE(w->png, w->info, colours.data(), static_cast<int>(colours.size()));
    }
    png_write_info(w->png, w->info);
    // Deriving the stride from the buffer covers any bit depth: 8 bytes for 4 rows gives 2 bytes a
    // row, enough for 10 one-bit pixels.
    size_t stride = rows.size() / height;
    // Adam7 needs seven passes. The complete picture is handed over in each one, and libpng picks
    // out the pixels belonging to that pass.
    int passes = interlaced ? png_set_interlace_handling(w->png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(w->png, const_cast<png_bytep>(rows.data() + y * stride));
    png_write_end(w->png, w->info);
    return true;
}

// Opens the file, lets WritePngRows do the work and then releases everything, whether or not it
// succeeded.
bool WriteRawPng(const std::string& path, int width, int height, int bitDepth, int colourType,
                 const std::vector<uint8_t>& rows, const std::vector<uint8_t>* palette = nullptr,
                 bool interlaced = false) {
    PngWrite w{png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr), nullptr,
               std::fopen(path.c_str(), "wb")};
    w.info = png_create_info_struct(w.png);
    // The file test comes first, so libpng is not given a null stream when the path could not be
    // opened.
    bool ok = w.file != nullptr && WritePngRows(&w, width, height, bitDepth, colourType, rows, palette, interlaced);
    png_destroy_write_struct(&w.png, &w.info);
    if (w.file != nullptr) std::fclose(w.file);
    return ok;
}

}  // namespace

// Depth 16 goes through the row writer; other depths use the simplified interface, which stores
// 8-bit samples.
bool WritePng(const std::string& path, const Picture& p, int bitDepth) {
    if (bitDepth == 16) {
        // Big-endian 16-bit samples: each 8-bit value doubled.
        std::vector<uint8_t> rows;
        // Doubling the byte multiplies by 257, so 0 stays 0 and 255 becomes 65535, the full 16-bit
        // range.
        for (uint8_t v : p.samples) {
            rows.push_back(v);
            rows.push_back(v);
        }
        // At depth 16 the picture must have 1, 3 or 4 channels, since whatever is neither 1 nor 3
        // is labelled RGBA.
        int type = p.channels == 1 ? PNG_COLOR_TYPE_GRAY : p.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
        return WriteRawPng(path, p.width, p.height, 16, type, rows);
    }
    png_image image{};
    // libpng refuses the structure unless the version is filled in, and the remaining fields must
    // start at zero.
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = PngFormat(p.channels);
    // The first 0 keeps the samples from being treated as 16-bit input to reduce, and the second
    // is a row stride of 0, meaning rows packed without gaps.
    return png_image_write_to_file(&image, path.c_str(), 0, p.samples.data(), 0, nullptr) != 0;
}

// Meant for 1 or 3 channels: one is stored as grey and other counts are labelled RGB.
bool WriteInterlacedPng(const std::string& path, const Picture& p) {
    return WriteRawPng(path, p.width, p.height, 8, p.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                       p.samples, nullptr, true);
}

// Reads into 8-bit samples while keeping the file's kind: grey 1 channel, grey with alpha 2,
// colour 3, colour with alpha 4. Palette files arrive as expanded colours, not indices.
bool ReadPng(const std::string& path, Picture* p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    bool colour = image.format & PNG_FORMAT_FLAG_COLOR, alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    p->channels = (colour ? 3 : 1) + (alpha ? 1 : 0);
    // Choosing a format between begin and finish is what asks libpng for the conversion, for
    // example from 16 bits down to 8.
    image.format = PngFormat(p->channels);
    p->width = image.width;
    p->height = image.height;
    // PNG_IMAGE_SIZE depends on the format as well as the size, so it has to come after the format
    // is set.
    p->samples.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, p->samples.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Takes one index byte per pixel and red, green, blue triples for the palette.
bool WritePalettePng(const std::string& path, int width, int height, const std::vector<uint8_t>& palette,
                     const std::vector<uint8_t>& indices) {
    return WriteRawPng(path, width, height, 8, PNG_COLOR_TYPE_PALETTE, indices, &palette);
}

// Takes one byte per pixel, where nonzero means white, and packs eight pixels to a byte for a
// 1-bit grey file.
bool WriteBilevelPng(const std::string& path, int width, int height, const std::vector<uint8_t>& bits) {
    // Rows start on a byte boundary: 10 pixels take (10 + 7) / 8 = 2 bytes, and the spare bits
    // stay 0.
    int stride = (width + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * height, 0);
    // The leftmost pixel is the highest bit. Pixel 10 goes to byte 1 with mask 0x80 >> 2 = 0x20.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bits[static_cast<size_t>(y) * width + x])
                rows[static_cast<size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
    return WriteRawPng(path, width, height, 1, PNG_COLOR_TYPE_GRAY, rows);
}

// Stores true 16-bit samples, where WritePng can only double 8-bit ones. PNG wants the high byte
// first, so 0x1234 is written as 0x12, 0x34.
bool WritePng16(const std::string& path, const DeepPicture& p) {
    std::vector<uint8_t> rows;
    for (uint16_t v : p.samples) {
        rows.push_back(static_cast<uint8_t>(v >> 8));
        rows.push_back(static_cast<uint8_t>(v & 255));
    }
    // Indexed by channel count less one, so the count must lie between 1 and 4.
    const int types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    return WriteRawPng(path, p.width, p.height, 16, types[p.channels - 1], rows);
}

namespace {

// Reads samples as stored, with no libpng conversion set up. It suits non-interlaced files of 8 or
// 16 bits; an 8-bit palette file would yield its indices.
bool ReadPngRows(png_structp png, png_infop info, std::FILE* file, DeepPicture* p) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // The size, depth and channel getters below have nothing to report until the header has been
    // read.
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    p->width = static_cast<int>(png_get_image_width(png, info));
    p->height = static_cast<int>(png_get_image_height(png, info));
    p->channels = png_get_channels(png, info);
    p->maxval = depth == 16 ? 65535 : 255;
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    p->samples.clear();
    for (int y = 0; y < p->height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // At depth 16 two bytes form a sample, high byte first: 0x12, 0x34 becomes 0x1234.
        // Otherwise a byte is a sample.
        for (size_t i = 0; i < static_cast<size_t>(p->width) * p->channels; ++i)
            p->samples.push_back(depth == 16 ? static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1]) : row[i]);
    }
    return true;
}

}  // namespace

// Unlike ReadPng this keeps the full 16 bits and reports the range in maxval. Cleanup runs after
// the row reader returns, even if it returned through an error jump.
bool ReadPngDeep(const std::string& path, DeepPicture* p) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = ReadPngRows(png, info, file, p);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

// --- TIFF ----------------------------------------------------------------------

bool WriteTiff(const std::string& path, const Picture& p, int compression, bool tiled, bool alpha, int bits) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    // Alpha is the last channel, so five channels with alpha mean four of colour plus one extra.
    int colour = alpha ? p.channels - 1 : p.channels;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, p.channels);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 colour == 1   ? PHOTOMETRIC_MINISBLACK
                 : colour == 3 ? PHOTOMETRIC_RGB
                               : PHOTOMETRIC_SEPARATED);
    if (colour == 4) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (alpha) {
        // Unassociated alpha says the colour samples have not been multiplied by it, so they can
        // be stored as they are.
        uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<uint8_t> data = p.samples;
    // Values are widened without scaling: 200 is stored as 200, not as 51400 as the doubling in
    // WritePng would make it. The bytes are in the machine's own order, which is how libtiff takes
    // samples.
    if (bits == 16) {
        std::vector<uint16_t> wide(p.samples.begin(), p.samples.end());
        data.assign(reinterpret_cast<uint8_t*>(wide.data()), reinterpret_cast<uint8_t*>(wide.data() + wide.size()));
    }
    // Three channels of 16 bits make 6 bytes a pixel, so a row of 10 pixels takes 60.
    const size_t pixelBytes = static_cast<size_t>(p.channels) * bits / 8, rowBytes = pixelBytes * p.width;
    bool ok = true;
    if (tiled) {
        // TIFF requires tile sides to be multiples of 16, so this is the smallest tile.
        const int tw = 16, tl = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tl);
        std::vector<uint8_t> tile(pixelBytes * tw * tl);
        for (int ty = 0; ty < p.height; ty += tl)
            for (int tx = 0; tx < p.width; tx += tw) {
                // Tiles are stored at full size even where they overhang the picture. With a width
                // of 20 the second tile has 4 real columns, and without clearing the other 12
                // would repeat the previous tile.
                std::fill(tile.begin(), tile.end(), 0);
                for (int r = 0; r < tl && ty + r < p.height; ++r)
                    for (int c = 0; c < tw && tx + c < p.width; ++c)
                        std::memcpy(&tile[(r * tw + c) * pixelBytes],
                                    &data[(ty + r) * rowBytes + (tx + c) * pixelBytes], pixelBytes);
                // Once a write has failed, ok stops the later ones, but control still reaches
                // TIFFClose.
                ok = ok && TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
            }
    } else {
        // Strips of 7 rows put several strips into small pictures: 20 rows become 7, 7 and 6.
        // Scanlines go in order from the top.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7);
        for (int y = 0; y < p.height; ++y) ok = ok && TIFFWriteScanline(tiff, &data[y * rowBytes], y, 0) >= 0;
    }
    // Closing also writes out the pending data and the directory, so the file is not complete
    // before this.
    TIFFClose(tiff);
    return ok;
}

// Reads the first page if it is in strips and has 8-bit samples, or 1-bit samples with one
// channel; other layouts return false with the size and tags already filled in. Samples are taken
// as interleaved. Pass null for photometric or compression if it is not wanted.
bool ReadTiff(const std::string& path, Picture* p, int* photometric, int* compression) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return false;
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, photo = 0, comp = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    // The defaulted getter supplies the standard value when the file leaves the tag out.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photo);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &comp);
    if (photometric) *photometric = photo;
    if (compression) *compression = comp;
    p->width = w;
    p->height = h;
    p->channels = spp;
    p->samples.assign(static_cast<size_t>(w) * h * spp, 0);
    uint16_t bits = 8;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    // Checked before the loop so that an unsupported layout reads no rows and leaves the samples
    // at zero.
    bool ok = !TIFFIsTiled(tiff) && (bits == 8 || (bits == 1 && spp == 1));
    // A 1-bit grey page comes back as 0 and 255, black where the photometric says.
    std::vector<uint8_t> packed((w + 7) / 8);
    for (uint32_t y = 0; ok && y < h; ++y) {
        uint8_t* row = &p->samples[static_cast<size_t>(y) * w * spp];
        if (bits == 8) {
            ok = TIFFReadScanline(tiff, row, y, 0) >= 0;
            continue;
        }
        ok = TIFFReadScanline(tiff, packed.data(), y, 0) >= 0;
        // The highest bit is the leftmost pixel, so x = 10 is bit 5 of byte 1. A set bit gives 255
        // normally and 0 when the photometric says that zero is white.
        for (uint32_t x = 0; x < w; ++x)
            row[x] = ((packed[x / 8] >> (7 - x % 8)) & 1) != (photo == PHOTOMETRIC_MINISWHITE) ? 255 : 0;
    }
    TIFFClose(tiff);
    return ok;
}

// --- JPEG ----------------------------------------------------------------------

namespace {

// The manager must stay the first member: libjpeg passes back a pointer to it, and OnJpegFail
// casts that to the whole structure to find the jump buffer.
struct JpegFail {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. An error_exit handler must not
// return, hence the jump.
void OnJpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFail*>(info->err)->jump, 1); }

// The compressor keeps a pointer to the error manager beside it, so the two live together and the
// structure must stay in place while in use.
struct JpegOut {
    jpeg_compress_struct info;
    JpegFail fail;
    std::FILE* file;
};

// Sets up the compressor and writes one row at a time. The caller opens the file beforehand and
// destroys the compressor afterwards, on failure too.
bool CompressJpeg(JpegOut* j, const Picture& p, bool adobe, int quality, bool fullResolution, bool progressive) {
    // The error manager goes in before jpeg_create_compress, because creation itself can report an
    // error through it.
    j->info.err = jpeg_std_error(&j->fail.manager);
    j->fail.manager.error_exit = OnJpegFail;
    if (setjmp(j->fail.jump)) return false;
    jpeg_create_compress(&j->info);
    jpeg_stdio_dest(&j->info, j->file);
    j->info.image_width = p.width;
    j->info.image_height = p.height;
    j->info.input_components = p.channels;
    // jpeg_set_defaults chooses the file's colour space from this value, so it must be set first.
    j->info.in_color_space = p.channels == 1 ? JCS_GRAYSCALE : p.channels == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&j->info);
    jpeg_set_quality(&j->info, quality, TRUE);
    // By default libjpeg stores the chroma of colour pictures at half size in both directions.
    // Factors of 1 throughout keep it at full size, so sharp colour edges are not blurred by
    // subsampling.
    for (int c = 0; fullResolution && c < j->info.num_components; ++c) {
        j->info.comp_info[c].h_samp_factor = 1;
        j->info.comp_info[c].v_samp_factor = 1;
    }
    // The defaults switch the marker on for CMYK, so the override has to follow them. With other
    // channel counts the adobe argument has no effect.
    if (p.channels == 4) j->info.write_Adobe_marker = adobe;
    // Builds the scan script from the components already configured, so it belongs after the
    // defaults and before compression starts.
    if (progressive) jpeg_simple_progression(&j->info);
    jpeg_start_compress(&j->info, TRUE);
    for (int y = 0; y < p.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(&p.samples[static_cast<size_t>(y) * p.width * p.channels]);
        jpeg_write_scanlines(&j->info, &row, 1);
    }
    jpeg_finish_compress(&j->info);
    return true;
}

// The reading counterpart of JpegOut, with the same need to keep the error state beside the
// decompressor.
struct JpegIn {
    jpeg_decompress_struct info;
    JpegFail fail;
    std::FILE* file;
};

// Decodes into 1, 3 or 4 channels according to the file's colour space. As with compression, the
// caller releases the structures after an error jump.
bool DecompressJpeg(JpegIn* j, Picture* p, bool* adobe) {
    j->info.err = jpeg_std_error(&j->fail.manager);
    j->fail.manager.error_exit = OnJpegFail;
    if (setjmp(j->fail.jump)) return false;
    jpeg_create_decompress(&j->info);
    jpeg_stdio_src(&j->info, j->file);
    jpeg_read_header(&j->info, TRUE);
    // libjpeg can turn YCCK into CMYK but not into RGB, so both four-channel kinds are read as
    // CMYK. The values come out as stored, without undoing any inversion. Grey keeps the library's
    // default of one channel.
    if (j->info.jpeg_color_space == JCS_CMYK || j->info.jpeg_color_space == JCS_YCCK)
        j->info.out_color_space = JCS_CMYK;
    else if (j->info.jpeg_color_space != JCS_GRAYSCALE)
        j->info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&j->info);
    if (adobe) *adobe = j->info.saw_Adobe_marker;
    // The output size and component count are settled by jpeg_start_decompress, so they are read
    // after it.
    p->width = j->info.output_width;
    p->height = j->info.output_height;
    p->channels = j->info.output_components;
    p->samples.assign(static_cast<size_t>(p->width) * p->height * p->channels, 0);
    // The library advances output_scanline itself as rows are delivered, so it serves as both loop
    // counter and row index.
    while (j->info.output_scanline < j->info.output_height) {
        JSAMPROW row = &p->samples[static_cast<size_t>(j->info.output_scanline) * p->width * p->channels];
        jpeg_read_scanlines(&j->info, &row, 1);
    }
    jpeg_finish_decompress(&j->info);
    return true;
}

}  // namespace

bool WriteJpeg(const std::string& path, const Picture& p, bool adobeMarker, int quality, bool fullResolution,
               bool progressive) {
    // Zeroed so that jpeg_destroy_compress also works on a compressor whose creation failed early.
    JpegOut j{};
    j.file = std::fopen(path.c_str(), "wb");
    if (j.file == nullptr) return false;
    bool ok = CompressJpeg(&j, p, adobeMarker, quality, fullResolution, progressive);
    jpeg_destroy_compress(&j.info);
    std::fclose(j.file);
    return ok;
}

// Pass null for adobeMarker if it is not wanted. Cleanup follows the same pattern as in WriteJpeg.
bool ReadJpeg(const std::string& path, Picture* p, bool* adobeMarker) {
    JpegIn j{};
    j.file = std::fopen(path.c_str(), "rb");
    if (j.file == nullptr) return false;
    bool ok = DecompressJpeg(&j, p, adobeMarker);
    jpeg_destroy_decompress(&j.info);
    std::fclose(j.file);
    return ok;
}

// --- TIFF as stored ---------------------------------------------------------------

size_t RawTiff::RowBytes() const {
    // Subsampled YCbCr is stored in blocks: subH * subV luma samples, then one Cb and one Cr. For
    // width 10 with 2 x 2 sampling that is 5 blocks of 6 bytes, 30 in total, and they cover two
    // pixel rows. A tiled page counts across its tile width instead.
    if (photometric == PHOTOMETRIC_YCBCR && subH > 0 && subH * subV > 1) {
        const int across = tileWidth ? tileWidth : width;
        return static_cast<size_t>((across + subH - 1) / subH) * (subH * subV + 2);
    }
    // With separate planes a row holds a single sample per pixel; otherwise the samples are
    // interleaved.
    const int perPixel = planar == PLANARCONFIG_SEPARATE ? 1 : samples;
    // Rounded up to whole bytes: 10 one-bit pixels take 2.
    return (static_cast<size_t>(width) * perPixel * bits + 7) / 8;
}

// Counts units of RowBytes, not pixel rows. A height of 7 with subV 2 gives 4, the last block row
// being partly filler.
int RawTiff::StoredRows() const {
    if (photometric == PHOTOMETRIC_YCBCR && subH > 0 && subH * subV > 1) return (height + subV - 1) / subV;
    return height;
}

namespace {

// Writes the mandatory tags and then those the page asks for. An empty vector, a zero subH or
// sampleFormat, or a negative faxOptions or extraKind leaves the tag out.
void SetRawTags(TIFF* tiff, const RawTiff& p) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, p.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, p.photometric);
    if (p.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (p.subH > 0) TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, p.subH, p.subV);
    if (p.luma.size() == 3) TIFFSetField(tiff, TIFFTAG_YCBCRCOEFFICIENTS, p.luma.data());
    if (p.reference.size() == 6) TIFFSetField(tiff, TIFFTAG_REFERENCEBLACKWHITE, p.reference.data());
    // This tag belongs to the fax codec, so libtiff knows it only once the compression tag has
    // been set above.
    if (p.faxOptions >= 0) TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, static_cast<uint32_t>(p.faxOptions));
    if (p.sampleFormat > 0) TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(p.sampleFormat));
    if (!p.colourMap.empty()) {
        // The map is three runs of equal length, the reds, the greens, then the blues. With 768
        // entries the greens start at 256 and the blues at 512.
        const size_t n = p.colourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, p.colourMap.data(), p.colourMap.data() + n, p.colourMap.data() + 2 * n);
    }
    if (p.extraKind >= 0) {
        uint16_t kind = static_cast<uint16_t>(p.extraKind);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (p.tileWidth) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, p.tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, p.tileLength);
    } else {
        // A rowsPerStrip of 0 puts the whole page into one strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip ? p.rowsPerStrip : p.height);
    }
}

// Writes one page's strips, or its tiles (8-bit samples, not subsampled).
bool WriteRawUnits(TIFF* tiff, const RawTiff& p) {
    // Separate planes lie one after the other in data, each planeBytes long; interleaved samples
    // count as a single plane.
    const int planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
    const size_t rowBytes = p.RowBytes();
    const size_t planeBytes = rowBytes * p.StoredRows();
    // Too little data is refused here, before pointers into it are formed. Extra data is ignored.
    if (p.data.size() < planeBytes * planes) return false;
    if (p.tileWidth == 0) {
        const bool blocks = p.StoredRows() != p.height;
        // The tag counts pixel rows but the data comes in block rows, so 8 rows per strip with
        // subV 2 means 4 stored rows. For such pages rowsPerStrip should be a multiple of subV.
        const int stored = p.rowsPerStrip == 0 ? p.StoredRows() : blocks ? p.rowsPerStrip / p.subV : p.rowsPerStrip;
        // Rounded up so that a remainder gets its own strip: 10 stored rows at 4 a strip make 3
        // strips, the last with 2 rows.
        const int strips = (p.StoredRows() + stored - 1) / stored;
        for (int plane = 0; plane < planes; ++plane)
            for (int s = 0; s < strips; ++s) {
                const int n = std::min(stored, p.StoredRows() - s * stored);
                const uint8_t* from = &p.data[plane * planeBytes + s * stored * rowBytes];
                // Strips are numbered through one plane before the next begins, so with 3 strips a
                // plane, the first strip of plane 1 is number 3.
                if (TIFFWriteEncodedStrip(tiff, plane * strips + s, const_cast<uint8_t*>(from), n * rowBytes) < 0)
                    return false;
            }
        return true;
    }
    const size_t pixelBytes = planes > 1 ? 1 : p.samples;
    std::vector<uint8_t> tile(pixelBytes * p.tileWidth * p.tileLength);
    for (int plane = 0; plane < planes; ++plane)
        for (int ty = 0; ty < p.height; ty += p.tileLength)
            for (int tx = 0; tx < p.width; tx += p.tileWidth) {
                // Clears what the previous tile left, since tiles on the right and bottom edges
                // are only partly overwritten.
                std::fill(tile.begin(), tile.end(), 0);
                for (int r = 0; r < p.tileLength && ty + r < p.height; ++r)
                    for (int c = 0; c < p.tileWidth && tx + c < p.width; ++c)
                        std::memcpy(&tile[(r * p.tileWidth + c) * pixelBytes],
                                    &p.data[plane * planeBytes + (ty + r) * rowBytes + (tx + c) * pixelBytes],
                                    pixelBytes);
                // The last argument selects the plane; it is 0 for interleaved samples.
                if (TIFFWriteTile(tiff, tile.data(), tx, ty, 0, static_cast<uint16_t>(plane)) < 0) return false;
            }
    return true;
}

}  // namespace

// Writes each RawTiff as a page of one file. The samples are passed in the page's stored layout,
// so odd combinations of tags and data can be produced.
bool WriteRawTiff(const std::string& path, const std::vector<RawTiff>& pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    bool ok = true;
    for (const RawTiff& p : pages) {
        SetRawTags(tiff, p);
        // TIFFWriteDirectory finishes the page and starts an empty one, which is why the tags are
        // set again for each page.
        ok = ok && WriteRawUnits(tiff, p) && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ok;
}

// Reads the first page's tags and its decompressed strips, without converting colour or unpacking
// bits. Strips are joined in file order, so separate planes follow each other just as
// WriteRawUnits expects them. A tiled page returns false after its tags are read.
bool ReadRawTiff(const std::string& path, RawTiff* p) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return false;
    uint32_t w = 0, h = 0;
    uint16_t v16 = 0, sh = 0, sv = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    p->width = w;
    p->height = h;
    // libtiff stores these tags through a 16-bit pointer, so v16 receives each one before it is
    // copied to its field.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &v16), p->bits = v16;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &v16), p->samples = v16;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &v16), p->planar = v16;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &v16), p->compression = v16;
    // A missing tag is reported as -1, which keeps it apart from photometric 0, a valid value.
    p->photometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &v16) ? v16 : -1;
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    // With several extra samples the kind of the last one is reported; -1 means there are none.
    p->extraKind = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 ? kinds[count - 1] : -1;
    uint32_t options = 0;
    p->faxOptions = TIFFGetField(tiff, TIFFTAG_GROUP3OPTIONS, &options) ? static_cast<int>(options) : -1;
    if (p->photometric == PHOTOMETRIC_YCBCR && TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &sh, &sv)) {
        p->subH = sh;
        p->subV = sv;
    }
    p->data.clear();
    bool ok = !TIFFIsTiled(tiff);
    // Sized for a full strip. The last one may be shorter, so only the n bytes delivered are
    // appended below.
    std::vector<uint8_t> strip(TIFFStripSize(tiff));
    for (uint32_t s = 0; ok && s < TIFFNumberOfStrips(tiff); ++s) {
        tmsize_t n = TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size()));
        ok = n >= 0;
        if (ok) p->data.insert(p->data.end(), strip.begin(), strip.begin() + n);
    }
    TIFFClose(tiff);
    return ok;
}

namespace {

// Low byte first, whatever the machine's order: 0x1234 becomes 0x34, 0x12. This matches the byte
// order WriteOldJpegTiff declares.
void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}
void Put32(std::vector<uint8_t>& b, unsigned v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// A directory entry whose value fits in its four bytes, or points elsewhere.
void Entry(std::vector<uint8_t>& b, unsigned tag, unsigned type, unsigned count, unsigned value) {
    // Tag and type take 2 bytes each, count and value 4 each, so an entry is 12 bytes; the offsets
    // in WriteOldJpegTiff rely on that.
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    // Type 3 is a 16-bit value. A single one fills the first two of the four value bytes, and the
    // rest is padding.
    if (type == 3 && count == 1) {
        Put16(b, value);
        Put16(b, 0);
    } else {
        Put32(b, value);
    }
}

// Compresses an RGB picture to YCbCr JPEG in memory, with luma sampling factors h and v against 1
// x 1 for the chroma. Factors 2 and 2 therefore store chroma at half size each way.
bool CompressJpegYCbCr(const Picture& p, int h, int v, std::vector<uint8_t>* out) {
    jpeg_compress_struct info{};
    JpegFail fail{};
    info.err = jpeg_std_error(&fail.manager);
    fail.manager.error_exit = OnJpegFail;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    if (setjmp(fail.jump)) {
        jpeg_destroy_compress(&info);
        std::free(memory);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer and grows it as needed. The pointer and size are final after
    // jpeg_finish_compress, so the copy to out waits until then.
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = p.width;
    info.image_height = p.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Set after the defaults, which would otherwise overwrite the requested factors.
    info.comp_info[0].h_samp_factor = h;
    info.comp_info[0].v_samp_factor = v;
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < p.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(&p.samples[static_cast<size_t>(y) * p.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out->assign(memory, memory + size);
    jpeg_destroy_compress(&info);
    // The buffer comes from malloc and is not released by jpeg_destroy_compress, so it is freed
    // separately.
    std::free(memory);
    return true;
}

}  // namespace

// Lays out an old-style JPEG TIFF by hand: header, one directory, the bits-per-sample array, then
// the JPEG stream as the only strip. The strip tags and the JPEGIF tags refer to the same bytes.
bool WriteOldJpegTiff(const std::string& path, const Picture& rgb, int h, int v) {
    std::vector<uint8_t> jpeg;
    if (!CompressJpegYCbCr(rgb, h, v, &jpeg)) return false;
    // The directory starts at 8 and takes 2 + 13 * 12 + 4 bytes, so bitsAt is 170. Three 16-bit
    // values follow, so jpegAt is 176. Adding or removing an entry means changing the count here.
    const unsigned entries = 13, bitsAt = 8 + 2 + entries * 12 + 4, jpegAt = bitsAt + 6;
    std::vector<uint8_t> f = {'I', 'I', 42, 0};
    Put32(f, 8);
    Put16(f, entries);
    // TIFF wants directory entries in ascending tag order, so a new one must go in its numerical
    // place.
    Entry(f, TIFFTAG_IMAGEWIDTH, 4, 1, rgb.width);
    Entry(f, TIFFTAG_IMAGELENGTH, 4, 1, rgb.height);
    // Three 16-bit values do not fit in four bytes, so this entry holds the offset of the array
    // instead.
    Entry(f, TIFFTAG_BITSPERSAMPLE, 3, 3, bitsAt);
    Entry(f, TIFFTAG_COMPRESSION, 3, 1, COMPRESSION_OJPEG);
    Entry(f, TIFFTAG_PHOTOMETRIC, 3, 1, PHOTOMETRIC_YCBCR);
    Entry(f, TIFFTAG_STRIPOFFSETS, 4, 1, jpegAt);
    Entry(f, TIFFTAG_SAMPLESPERPIXEL, 3, 1, 3);
    Entry(f, TIFFTAG_ROWSPERSTRIP, 4, 1, rgb.height);
    Entry(f, TIFFTAG_STRIPBYTECOUNTS, 4, 1, static_cast<unsigned>(jpeg.size()));
    Entry(f, TIFFTAG_PLANARCONFIG, 3, 1, PLANARCONFIG_CONTIG);
    Entry(f, TIFFTAG_JPEGIFOFFSET, 4, 1, jpegAt);
    Entry(f, TIFFTAG_JPEGIFBYTECOUNT, 4, 1, static_cast<unsigned>(jpeg.size()));
    // Two 16-bit values fit in the entry itself. Entry would write them as one 32-bit number, so
    // the fields are put one by one.
    Put16(f, TIFFTAG_YCBCRSUBSAMPLING), Put16(f, 3), Put32(f, 2), Put16(f, h), Put16(f, v);
    // A next-directory offset of zero ends the list of pages.
    Put32(f, 0);
    for (int i = 0; i < 3; ++i) Put16(f, 8);
    f.insert(f.end(), jpeg.begin(), jpeg.end());
    WriteBytes(path, std::string(f.begin(), f.end()));
    return true;
}

// --- PNM -----------------------------------------------------------------------

bool WritePnm(const std::string& path, const Picture& p) {
    std::ofstream out(path, std::ios::binary);
    // The header carries a comment line, so a reader must skip it. One channel is written as P5,
    // and other counts are labelled P6.
    out << (p.channels == 1 ? "P5" : "P6") << "\n# test\n" << p.width << " " << p.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.samples.data()), static_cast<std::streamsize>(p.samples.size()));
    return static_cast<bool>(out);
}

// Reads binary grey or colour files with maxval 255. The header numbers are taken straight after
// the magic, so it must contain no comments.
bool ReadPnm(const std::string& path, Picture* p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p->width >> p->height >> maxval;
    // Exactly one whitespace byte ends the header. Skipping more would swallow a first sample that
    // happens to look like whitespace, such as 10.
    in.get();
    if (!in || maxval != 255 || (magic != "P5" && magic != "P6")) return false;
    p->channels = magic == "P5" ? 1 : 3;
    p->samples.assign(static_cast<size_t>(p->width) * p->height * p->channels, 0);
    in.read(reinterpret_cast<char*>(p->samples.data()), static_cast<std::streamsize>(p->samples.size()));
    // A file shorter than its header promises returns false.
    return in.gcount() == static_cast<std::streamsize>(p->samples.size());
}

// Writes the kinds P1 to P7 with a comment in the header. Samples are brightness values, with 0 as
// black; the bitmap kinds P1 and P4 store 1 for black, so they are inverted on the way out.
std::string EncodePnm(const DeepPicture& p) {
    std::ostringstream out;
    // Comparing the two-character strings puts P1, P2 and P3, the text kinds, before the binary
    // ones.
    const bool bits = p.kind == "P1" || p.kind == "P4", plain = p.kind <= "P3";
    if (p.kind == "P7") {
        out << "P7\nWIDTH " << p.width << "\nHEIGHT " << p.height << "\nDEPTH " << p.channels << "\nMAXVAL " << p.maxval
            << "\n# a comment\n";
        if (!p.tupleType.empty()) out << "TUPLTYPE " << p.tupleType << "\n";
        out << "ENDHDR\n";
    } else {
        out << p.kind << "\n# a comment\n" << p.width << " " << p.height << "\n";
        // Bitmaps have no maxval line, since their samples are single bits.
        if (!bits) out << p.maxval << "\n";
    }
    for (int y = 0; y < p.height; ++y) {
        const size_t row = static_cast<size_t>(y) * p.width * p.channels;
        if (p.kind == "P4") {
            std::string packed((p.width + 7) / 8, '\0');
            // Black pixels set their bit, highest bit first. With 10 pixels the last 6 bits of the
            // second byte stay 0 as padding.
            for (int x = 0; x < p.width; ++x)
                if (p.samples[row + x] == 0) packed[x / 8] = static_cast<char>(packed[x / 8] | (0x80 >> (x % 8)));
            out << packed;
            continue;
        }
        // Text output varies its separators: P1 puts a space after each third digit and lets the
        // others touch, while P2 and P3 use two spaces or a line break after each fifth number.
        // Binary samples take two bytes, high byte first, when maxval exceeds 255.
        for (int i = 0; i < p.width * p.channels; ++i) {
            const uint16_t v = p.samples[row + i];
            if (p.kind == "P1")
                out << (v == 0 ? '1' : '0') << (i % 3 == 2 ? " " : "");
            else if (plain)
                out << v << ((i + 1) % 5 == 0 ? "\n" : "  ");
            else if (p.maxval > 255)
                out << static_cast<char>(v >> 8) << static_cast<char>(v & 255);
            else
                out << static_cast<char>(v);
        }
        if (plain) out << "\n";
    }
    return out.str();
}

// The inverse of EncodePnm, again returning 0 for black from bitmaps. It returns false on a
// damaged header or missing samples.
bool DecodePnm(const std::string& bytes, DeepPicture* p) {
    std::istringstream in(bytes);
    // Skips whitespace and whole comment lines before a number. It also reads the P2 and P3
    // samples, so comments are accepted between those.
    auto number = [&in](long* v) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        return static_cast<bool>(in >> *v);
    };
    std::getline(in, p->kind);
    // A maxval of 1 is what the bitmap kinds keep, as they have none in the header.
    long width = 0, height = 0, maxval = 1, depth = 1;
    if (p->kind == "P7") {
        std::string line;
        // Lines with other keys, comments among them, are ignored. If ENDHDR is missing, the loop
        // ends with the stream failed and the check below returns false.
        while (std::getline(in, line) && line != "ENDHDR") {
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "WIDTH") fields >> width;
            if (key == "HEIGHT") fields >> height;
            if (key == "DEPTH") fields >> depth;
            if (key == "MAXVAL") fields >> maxval;
            if (key == "TUPLTYPE") fields >> p->tupleType;
        }
    } else {
        if (!number(&width) || !number(&height)) return false;
        if (p->kind != "P1" && p->kind != "P4" && !number(&maxval)) return false;
        if (p->kind == "P3" || p->kind == "P6") depth = 3;
        // Binary kinds have one whitespace byte between header and samples; it must be consumed
        // alone, because the next byte may be data.
        if (p->kind >= "P4") in.get();
    }
    if (!in || width <= 0 || height <= 0) return false;
    p->width = static_cast<int>(width);
    p->height = static_cast<int>(height);
    p->channels = static_cast<int>(depth);
    p->maxval = static_cast<int>(maxval);
    p->samples.clear();
    for (int y = 0; y < p->height; ++y) {
        std::string packed((width + 7) / 8, '\0');
        if (p->kind == "P4" && !in.read(&packed[0], static_cast<std::streamsize>(packed.size()))) return false;
        for (long i = 0; i < width * depth; ++i) {
            long v = 0;
            if (p->kind == "P4") {
                // A set bit is black and becomes 0. Pixel 10 is found in byte 1 after a shift by
                // 5.
                v = (static_cast<uint8_t>(packed[i / 8]) >> (7 - i % 8)) & 1 ? 0 : 1;
            } else if (p->kind == "P1") {
                // Extracting a character skips whitespace but takes one digit at a time, so "101"
                // is three pixels.
                char c = 0;
                if (!(in >> c) || (c != '0' && c != '1')) return false;
                v = c == '1' ? 0 : 1;
            } else if (p->kind <= "P3") {
                if (!number(&v)) return false;
            } else {
                // The high byte is read first, as the declarations are evaluated in order. Both
                // are kept as int so that EOF differs from a byte of 255.
                const int high = maxval > 255 ? in.get() : 0, low = in.get();
                if (low == EOF || high == EOF) return false;
                v = high << 8 | low;
            }
            p->samples.push_back(static_cast<uint16_t>(v));
        }
    }
    return true;
}

// Builds a BMP from the given header fields without checking that they agree, so unusual files can
// be made too. The pixels hold one number each, an index or a packed colour, with the top row
// first.
std::string EncodeBmp(const BmpSpec& b) {
    // Appends the low bytes of v, lowest first, as BMP fields require.
    auto put = [](std::string* out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
    };
    // The 12-byte header has 16-bit sizes, no compression or mask fields, and three-byte palette
    // entries.
    const bool core = b.infoBytes == 12;
    // Rows are padded to multiples of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes.
    const size_t stride = (static_cast<size_t>(b.width) * b.bpp + 31) / 32 * 4;
    std::string info;
    put(&info, b.infoBytes, 4);
    if (core) {
        put(&info, b.width, 2);
        put(&info, b.height, 2);
        put(&info, b.planes, 2);
        put(&info, b.bpp, 2);
    } else {
        put(&info, b.width, 4);
        // A negative height marks rows stored from the top down.
        put(&info, static_cast<uint32_t>(b.topDown ? -b.height : b.height), 4);
        put(&info, b.planes, 2);
        put(&info, b.bpp, 2);
        put(&info, b.compression, 4);
        put(&info, static_cast<uint32_t>(stride * b.height), 4);
        put(&info, 2835, 4);
        put(&info, 2835, 4);
        put(&info, b.colours, 4);
        put(&info, 0, 4);
        // Headers longer than 40 bytes contain the masks, so they are put directly after the
        // common 40 bytes.
        for (size_t i = 0; b.infoBytes > 40 && i < b.masks.size(); ++i) put(&info, b.masks[i], 4);
        // Brings the header to its declared length, filling the remaining fields with zeros.
        info.resize(b.infoBytes, '\0');
        // The 40-byte header has no room for masks, so they follow it, before the palette.
        if (b.infoBytes == 40)
            for (uint32_t m : b.masks) put(&info, m, 4);
    }
    // The three palette bytes are copied in the order given; outside the 12-byte header a fourth,
    // zero byte completes the entry.
    for (size_t i = 0; i + 2 < b.palette.size(); i += 3) {
        info.append(reinterpret_cast<const char*>(&b.palette[i]), 3);
        if (!core) info.push_back('\0');
    }
    // Without an explicit offset, pixels follow the 14-byte file header, the info header, the
    // masks and the palette.
    const uint32_t offset =
        b.pixelOffset >= 0 ? static_cast<uint32_t>(b.pixelOffset) : static_cast<uint32_t>(14 + info.size());
    std::string pixels;
    for (int row = 0; row < b.height; ++row) {
        // BMP rows normally run from the bottom up, so the last picture row is written first
        // unless topDown is set.
        const int y = b.topDown ? row : b.height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < b.width; ++x) {
            const uint32_t v = b.pixels[static_cast<size_t>(y) * b.width + x];
            if (b.bpp <= 8) {
                // Small pixels are packed from the highest bit. At 4 bits, pixel 0 is shifted by 4
                // into the upper half and pixel 1 by 0 into the lower. Values must fit in bpp bits
                // or they spill into a neighbour.
                const int bit = x * b.bpp;
                line[bit / 8] = static_cast<char>(line[bit / 8] | (v << (8 - b.bpp - bit % 8)));
            } else {
                for (int k = 0; k < b.bpp / 8; ++k) line[x * (b.bpp / 8) + k] = static_cast<char>(v >> (8 * k));
            }
        }
        pixels += line;
    }
    std::string file = "BM";
    put(&file, static_cast<uint32_t>(offset + pixels.size()), 4);
    put(&file, 0, 4);
    put(&file, offset, 4);
    file += info;
    // A larger pixelOffset leaves a zero-filled gap. A smaller one cuts nothing from the headers:
    // the pixels still follow them and just the recorded offset differs.
    if (file.size() < offset) file.resize(offset, '\0');
    return file.substr(0, std::max<size_t>(offset, 14 + info.size())) + pixels;
}

// Stores 3 or 4 channels losslessly. This simple interface may alter the colour under fully
// transparent pixels, which the two frame writers below prevent with the exact setting.
bool WriteWebP(const std::string& path, const Picture& p) {
    uint8_t* out = nullptr;
    const size_t size = p.channels == 4 ? WebPEncodeLosslessRGBA(p.samples.data(), p.width, p.height, p.width * 4, &out)
                                        : WebPEncodeLosslessRGB(p.samples.data(), p.width, p.height, p.width * 3, &out);
    if (size == 0) return false;
    WriteBytes(path, std::string(reinterpret_cast<const char*>(out), size));
    // The encoder allocated the buffer, so it has to be released with the library's own function.
    WebPFree(out);
    return true;
}

// Hands the frames to libwebp's animation encoder, which decides by itself what rectangle of a
// frame to store. WriteWebPFrames sets that explicitly.
bool WriteAnimatedWebP(const std::string& path, const std::vector<Picture>& frames) {
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (frames.empty() || !WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) return false;
    config.lossless = 1;
    // Keeps the colour values under transparent pixels, so frames can be compared sample by
    // sample.
    config.exact = 1;
    // The first frame sets the canvas, and the others are imported with the same size, so the
    // frames must match it.
    const int width = frames[0].width, height = frames[0].height;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    bool ok = encoder != nullptr;
    for (size_t i = 0; ok && i < frames.size(); ++i) {
        const Picture& frame = frames[i];
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless encoding works from ARGB samples, so this is chosen before the import.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        // Frame i starts at i * 100 milliseconds. The picture is freed afterwards in either case.
        ok = (frame.channels == 4 ? WebPPictureImportRGBA(&picture, frame.samples.data(), width * 4)
                                  : WebPPictureImportRGB(&picture, frame.samples.data(), width * 3)) &&
             WebPAnimEncoderAdd(encoder, &picture, static_cast<int>(i) * 100, &config);
        WebPPictureFree(&picture);
    }
    WebPData data;
    WebPDataInit(&data);
    // A null frame marks the end and gives the last frame its duration: three frames start at 0,
    // 100 and 200, and the end is at 300.
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, static_cast<int>(frames.size()) * 100, nullptr) &&
         WebPAnimEncoderAssemble(encoder, &data);
    if (ok) WriteBytes(path, std::string(reinterpret_cast<const char*>(data.bytes), data.size));
    WebPDataClear(&data);
    if (encoder != nullptr) WebPAnimEncoderDelete(encoder);
    return ok;
}

// Places each still at its own offset with its own disposal and blending, so tests control exactly
// how frames combine on the canvas.
bool WriteWebPFrames(const std::string& path, int canvasWidth, int canvasHeight, const std::vector<WebPFrame>& frames) {
    WebPMux* mux = WebPMuxNew();
    if (mux == nullptr) return false;
    bool ok = true;
    // Collects the encoded buffers so that they are freed together at the end, also when a step
    // has failed.
    std::vector<uint8_t*> stills;
    for (const WebPFrame& f : frames) {
        // Lossless, keeping the colour under transparent pixels.
        const Picture& p = f.picture;
        WebPConfig config;
        WebPPicture picture;
        WebPMemoryWriter memory;
        // Initialised before anything can fail, so that memory and size are well defined even if
        // encoding is skipped.
        WebPMemoryWriterInit(&memory);
        ok = ok && WebPConfigInit(&config) && WebPPictureInit(&picture);
        config.lossless = 1;
        config.exact = 1;
        picture.use_argb = 1;
        picture.width = p.width;
        picture.height = p.height;
        // The writer and custom_ptr go together: the encoder calls the function, which appends its
        // output to memory.
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &memory;
        ok = ok &&
             (p.channels == 4 ? WebPPictureImportRGBA(&picture, p.samples.data(), p.width * 4)
                              : WebPPictureImportRGB(&picture, p.samples.data(), p.width * 3)) &&
             WebPEncode(&config, &picture);
        WebPPictureFree(&picture);
        uint8_t* out = memory.mem;
        const size_t size = memory.size;
        stills.push_back(out);
        WebPMuxFrameInfo info;
        std::memset(&info, 0, sizeof info);
        info.bitstream = WebPData{out, size};
        // WebP stores frame offsets halved, so x and y should be even.
        info.x_offset = f.x;
        info.y_offset = f.y;
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = f.clearAfter ? WEBP_MUX_DISPOSE_BACKGROUND : WEBP_MUX_DISPOSE_NONE;
        info.blend_method = f.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        // The final 1 asks the mux to copy the frame data. An empty result is refused before it
        // reaches the mux.
        ok = ok && size != 0 && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
    }
    // The second value is the loop count, where 0 means repeating without end.
    WebPMuxAnimParams params{0xff00ff00u, 0};
    // The canvas size is given explicitly and does not follow from the extent of the frames.
    ok = ok && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK &&
         WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK;
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPMuxAssemble(mux, &data) == WEBP_MUX_OK;
    if (ok) WriteBytes(path, std::string(reinterpret_cast<const char*>(data.bytes), data.size));
    WebPDataClear(&data);
    WebPMuxDelete(mux);
    for (uint8_t* still : stills) WebPFree(still);
    return ok;
}

// Decodes a still image to 4 channels if the file reports alpha, otherwise 3. The features are
// read first because they decide which decoder to call.
bool ReadWebP(const std::string& path, Picture* p) {
    const std::string bytes = ReadBytes(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return false;
    p->width = features.width;
    p->height = features.height;
    p->channels = features.has_alpha ? 4 : 3;
    uint8_t* pixels = features.has_alpha ? WebPDecodeRGBA(data, bytes.size(), nullptr, nullptr)
                                         : WebPDecodeRGB(data, bytes.size(), nullptr, nullptr);
    if (pixels == nullptr) return false;
    p->samples.assign(pixels, pixels + static_cast<size_t>(p->width) * p->height * p->channels);
    WebPFree(pixels);
    return true;
}

namespace {

// Builds a table from red, green, blue triples. The caller owns the result and must free it.
ColorMapObject* GifTable(const std::vector<uint8_t>& colours) {
    // GIF table sizes are powers of two: five colours are 15 bytes, so the count doubles from 2 to
    // 4 to 8.
    int count = 2;
    while (count * 3 < static_cast<int>(colours.size())) count *= 2;
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    for (size_t i = 0; i * 3 < colours.size(); ++i)
        map->Colors[i] = GifColorType{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    return map;
}

}  // namespace

// Writes the screen, then for each frame an optional control block, the image description and its
// rows. A frame without colours of its own uses the global table, so one of the two should be
// present.
bool WriteGifAnimation(const std::string& path, const GifAnimation& a) {
    int error = 0;
    // The false argument allows an existing file to be overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    ColorMapObject* global = a.colours.empty() ? nullptr : GifTable(a.colours);
    // Selects the GIF89 signature, needed for control blocks. It has to precede the screen
    // description, which writes the signature out.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, a.screenWidth, a.screenHeight, 8, a.background, global) == GIF_OK;
    for (const GifAnimation::Frame& f : a.frames) {
        if (!ok) break;
        // The control block applies to the image that follows it, so it goes before that
        // description. Frames with neither transparency nor disposal do without one.
        if (f.transparent >= 0 || f.disposal != 0) {
            // Disposal sits above two flag bits, with transparency in the lowest: disposal 2 with
            // a transparent index gives 2 << 2 | 1 = 9. The two bytes after it are a delay of
            // zero.
            const unsigned char control[4] = {
                static_cast<unsigned char>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)), 0, 0,
                static_cast<unsigned char>(f.transparent >= 0 ? f.transparent : 0)};
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
        }
        ColorMapObject* local = f.colours.empty() ? nullptr : GifTable(f.colours);
        // giflib's writer forgets, without freeing, the table of the image
        // before when this one has none.
        if (local == nullptr && gif->Image.ColorMap != nullptr) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
        // giflib keeps its own copy of the table, so this one can be freed at once.
        if (local != nullptr) GifFreeMapObject(local);
        // Interlaced rows go in their four passes.
        std::vector<int> order;
        if (f.interlaced) {
            // For 10 rows the passes are 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. giflib
            // writes lines in the order it receives them, so the order must be made here.
            for (int start : {0, 4, 2, 1})
                for (int y = start; y < f.height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine takes a writable row, so it gets a copy and the frame's indices stay
            // untouched.
            std::vector<GifPixelType> line(f.indices.begin() + static_cast<long>(y) * f.width,
                                           f.indices.begin() + static_cast<long>(y + 1) * f.width);
            ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    if (global != nullptr) GifFreeMapObject(global);
    // The close call stands first so that it runs even when ok is already false; its own failure
    // also counts.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Wraps a single image as a one-frame animation with disposal 0. Its empty local colours make it
// use the global table.
bool WriteGif(const std::string& path, const GifSpec& g) {
    GifAnimation a;
    a.screenWidth = g.screenWidth;
    a.screenHeight = g.screenHeight;
    a.colours = g.colours;
    a.frames.push_back({g.left, g.top, g.width, g.height, 0, g.transparent, g.interlaced, {}, g.indices});
    return WriteGifAnimation(path, a);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces an existing file's content. It returns no status, so callers such as WriteOldJpegTiff
// report success once the bytes have been handed over.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace hosttest
