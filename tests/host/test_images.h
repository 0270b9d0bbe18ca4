// Test images made and read back with the format libraries directly, so that
// the tool's own codecs are checked against something they do not share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// Samples in file order: grey (1), grey+alpha (2), RGB (3), RGB+alpha or
// CMYK (4), as the format says.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> samples;
    uint8_t& At(int x, int y, int c) { return samples[(static_cast<size_t>(y) * width + x) * channels + c]; }
    uint8_t At(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

// A picture whose every channel takes every value from 0 to 255 (given at
// least 256 pixels), each channel in a different order.
Picture Pattern(int width, int height, int channels);

// One level per colour channel in file order: grey; red, green, blue; cyan,
// magenta, yellow, black. The oracle of the effect: a value at or above the
// level's cut-off becomes 255, else 0; 101 copies; above 101 all 255.
uint8_t ThresholdOracle(int level, uint8_t value);
Picture Expected(const Picture& in, int colourChannels, const std::vector<int>& levels);

bool WritePng(const std::string& path, const Picture& p, int bitDepth = 8);
bool ReadPng(const std::string& path, Picture* p);
// An interlaced grey (1) or RGB (3) PNG.
bool WriteInterlacedPng(const std::string& path, const Picture& p);
// A palette PNG with the given colours (RGB triples) and one index per pixel.
bool WritePalettePng(const std::string& path, int width, int height, const std::vector<uint8_t>& palette,
                     const std::vector<uint8_t>& indices);
// A 1-bit grey PNG from 0/1 values.
bool WriteBilevelPng(const std::string& path, int width, int height, const std::vector<uint8_t>& bits);

// channels 1 grey, 3 RGB, 4 CMYK (separated), or colour + 1 extra alpha sample when 'alpha'.
bool WriteTiff(const std::string& path, const Picture& p, int compression, bool tiled, bool alpha = false,
               int bits = 8);
bool ReadTiff(const std::string& path, Picture* p, int* photometric = nullptr, int* compression = nullptr);

// A TIFF page tag by tag with its samples as stored: rows of packed samples
// (each row starting on a byte), plane after plane when planar is 2; for
// subsampled YCbCr, rows of blocks. Strips of rowsPerStrip rows, or tiles
// when tileWidth is set.
struct RawTiff {
    int width = 0, height = 0;
    int photometric = 1, bits = 8, samples = 1, planar = 1, compression = 1;
    int rowsPerStrip = 0;  // 0: one strip
    int tileWidth = 0, tileLength = 0;
    int subH = 0, subV = 0;                  // YCbCrSubsampling, written when set
    int extraKind = -1;                      // ExtraSamples kind of the last sample; -1: none
    std::vector<float> luma{}, reference{};  // YCbCrCoefficients, ReferenceBlackWhite, when given
    std::vector<uint16_t> colourMap{};       // red, green, blue maps of 2^bits entries each
    int faxOptions = -1;                     // Group3Options, when set
    int sampleFormat = 0;                    // SampleFormat, when set
    std::vector<uint8_t> data{};
    // Bytes of one stored row of one plane, and the rows a plane holds.
    size_t RowBytes() const;
    int StoredRows() const;
};
bool WriteRawTiff(const std::string& path, const std::vector<RawTiff>& pages);
// The first page's tags and its rows as stored, one strip after another.
bool ReadRawTiff(const std::string& path, RawTiff* page);
// An old-style JPEG TIFF (compression 6): one strip holding a JPEG stream
// made by libjpeg from 'rgb' with luma sampled h by v, pointed at by the
// interchange-format tags. libtiff writes none, so the directory is built here.
bool WriteOldJpegTiff(const std::string& path, const Picture& rgb, int h, int v);

// CMYK (channels 4) is written as the samples given, with or without the Adobe marker;
// colour at the library's default sampling, or every component at full
// resolution; sequential, or progressive in the library's simple progression.
bool WriteJpeg(const std::string& path, const Picture& p, bool adobeMarker = true, int quality = 100,
               bool fullResolution = false, bool progressive = false);
bool ReadJpeg(const std::string& path, Picture* p, bool* adobeMarker = nullptr);

bool WritePnm(const std::string& path, const Picture& p);
bool ReadPnm(const std::string& path, Picture* p);

// Samples of any depth, in file order, for 16-bit PNG and PNM of any form.
struct DeepPicture {
    int width = 0, height = 0, channels = 0;
    int maxval = 255;       // PNM: the file's maxval; PNG: 255 or 65535 by its depth
    std::string kind;       // PNM: "P1" to "P7"
    std::string tupleType;  // PAM: its tuple type
    std::vector<uint16_t> samples;
};
bool WritePng16(const std::string& path, const DeepPicture& p);
// Any grey or RGB PNG, with or without alpha, at its own depth.
bool ReadPngDeep(const std::string& path, DeepPicture* p);
// PNM of every form from p.kind, p.maxval and p.tupleType (P1 and P4 take
// 0 for black, anything else for white, as grey does); decoded back the same way.
std::string EncodePnm(const DeepPicture& p);
bool DecodePnm(const std::string& bytes, DeepPicture* p);

// A Windows bitmap as the test describes it, encoded by the test itself.
struct BmpSpec {
    int width = 0, height = 0, bpp = 24;
    bool topDown = false;
    int infoBytes = 40;            // 12, 40, 52, 56, 108 or 124
    uint32_t compression = 0;      // 3: bit fields (masks after a 40-byte header, else inside it)
    std::vector<uint32_t> masks;   // red, green, blue[, alpha], for bit fields
    std::vector<uint8_t> palette;  // blue, green, red triples
    uint32_t colours = 0;          // the header's count of palette entries (0: all)
    std::vector<uint32_t> pixels;  // top row first: palette indices, or 0xRRGGBB, or 32-bit pixel values
    long pixelOffset = -1;         // -1: right after the palette
    int planes = 1;
};
std::string EncodeBmp(const BmpSpec& spec);

// WebP through libwebp: a lossless still of RGB (3) or RGBA (4) samples, an
// animation of such stills, each the whole canvas, made by libwebp's
// animation encoder (lossless), and the decoded samples of any file.
bool WriteWebP(const std::string& path, const Picture& p);
bool WriteAnimatedWebP(const std::string& path, const std::vector<Picture>& frames);
bool ReadWebP(const std::string& path, Picture* p);

// One frame of a WebP animation put together frame by frame: a lossless
// still placed at (x, y) (even), blended over the canvas or not, and cleared
// to transparent after it or not.
struct WebPFrame {
    int x = 0, y = 0;
    Picture picture;
    bool blend = false;
    bool clearAfter = false;
};
bool WriteWebPFrames(const std::string& path, int canvasWidth, int canvasHeight, const std::vector<WebPFrame>& frames);

// A GIF through giflib: an image of the given indices over a colour table
// of RGB triples, placed at (left, top) on a screen of the given size.
struct GifSpec {
    int screenWidth = 0, screenHeight = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = -1;          // index, or -1
    std::vector<uint8_t> colours;  // RGB triples; the count is rounded up to a power of two
    std::vector<uint8_t> indices;  // one per pixel of the image, top row first
};
bool WriteGif(const std::string& path, const GifSpec& spec);

// An animated GIF: images, each with its own place, disposal method (0 to 3),
// transparent index and, when it has one, its own colour table, over a
// screen with a global table and a background index.
struct GifAnimation {
    int screenWidth = 0, screenHeight = 0;
    int background = 0;
    std::vector<uint8_t> colours;  // the global table: RGB triples
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        int disposal = 0;
        int transparent = -1;
        bool interlaced = false;
        std::vector<uint8_t> colours;  // its own table; empty: the global one
        std::vector<uint8_t> indices;
    };
    std::vector<Frame> frames;
};
bool WriteGifAnimation(const std::string& path, const GifAnimation& animation);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace hosttest
