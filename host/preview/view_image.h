// The preview's view of an image file: the whole image reduced by area
// averaging to fit a box, read in one streaming pass, so that memory is
// bounded by the view and not by the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image_file.h"

namespace preview {

// An image in the frame library's row layout (grey 1 byte a pixel; RGB 3,
// stored blue, green, red; CMYK 4), rows packed without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    FRMDATATYPE dataType = FRM_DATATYPE_GREY;
    std::vector<unsigned char> bytes;

    int Samples() const { return images::ColourSamples(dataType); }
    std::size_t Stride() const { return static_cast<std::size_t>(width) * Samples(); }
    unsigned char* Row(int y) { return bytes.data() + static_cast<std::size_t>(y) * Stride(); }
    const unsigned char* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * Stride(); }
};

// A 256-bin count of each byte of a pixel, in the pixel's byte order.
using ByteCounts = std::vector<std::array<uint64_t, 256>>;

struct View {
    Pixels pixels;       // the reduced image
    int imageWidth = 0;  // the file's own size
    int imageHeight = 0;
    ByteCounts counts;  // every pixel of the image (or page), not of the view
};

// The size an image of width x height is reduced to: the largest that fits
// in maxWidth x maxHeight and holds at most maxPixels, keeping the aspect
// (each side at least 1), and never larger than the image.
void ViewSize(int width, int height, int maxWidth, int maxHeight, long long maxPixels, int* viewWidth, int* viewHeight);

// Reads 'path' once, top to bottom, into a view of ViewSize. Output pixel
// (x, y) is the rounded mean of the source pixels whose columns lie in
// [x * W / w, (x + 1) * W / w) and rows in [y * H / h, (y + 1) * H / h):
// every source pixel counts once, in exactly one output pixel, and once in
// view->counts, in the same pass. False with
// 'problem' set when the file cannot be opened or read whole.
// 'page' picks the page of a file of several (1 for the first). 'going',
// when given, is told the rows read so far and the rows in all every few
// rows; when it returns false the read stops there and ReadView returns
// false with the reason "stopped".
using ReadProgress = std::function<bool(int rowsRead, int rows)>;
bool ReadView(const std::string& path, int maxWidth, int maxHeight, long long maxPixels, View* view,
              images::Problem* problem, int page = 1, const ReadProgress& going = nullptr);

// A reader of 'path' moved to its page 'page' (1 for the first). Null with
// 'problem' set when the file or that page cannot be read, or it has no
// such page.
std::unique_ptr<images::ImageReader> OpenPage(const std::string& path, int page, images::Problem* problem);

}  // namespace preview
