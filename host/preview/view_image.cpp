// Area-averaging reduction of a streamed image.
#include "view_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace preview {

// One scale serves both sides, so the aspect is kept up to rounding, and it starts at 1 so an
// image is never enlarged. For 6000x4000 in a 1500x1500 box with maxPixels 1000000, the box gives
// 0.25 and the pixel limit sqrt(1/24), about 0.204; the smaller wins and the view is 1224x816.
// Rounding down keeps within both limits, and the clamp stops a very thin image from getting a
// side of 0.
void ViewSize(int width, int height, int maxWidth, int maxHeight, long long maxPixels, int* viewWidth,
              int* viewHeight) {
    double scale = 1.0;
    scale = std::min(scale, static_cast<double>(std::max(maxWidth, 1)) / width);
    scale = std::min(scale, static_cast<double>(std::max(maxHeight, 1)) / height);
    double pixels = static_cast<double>(width) * height;
    if (pixels > static_cast<double>(maxPixels))
        scale = std::min(scale, std::sqrt(static_cast<double>(maxPixels) / pixels));
    *viewWidth = std::clamp(static_cast<int>(std::floor(width * scale)), 1, width);
    *viewHeight = std::clamp(static_cast<int>(std::floor(height * scale)), 1, height);
}

std::unique_ptr<images::ImageReader> OpenPage(const std::string& path, int page, images::Problem* problem) {
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, problem);
    if (!reader) return nullptr;
    if (page > reader->Pages()) {
        problem->Set(images::Fault::Unreadable, "it has " + std::to_string(reader->Pages()) +
                                                    " pages, so there is no page " + std::to_string(page));
        return nullptr;
    }
    // Pages are reached only by stepping forward from the first, so a page of 1 or less leaves the
    // reader where it opened.
    for (int at = 1; at < page; ++at)
        if (!reader->NextPage()) {
            *problem = reader->Error();
            // NextPage can return false with no error recorded; the caller still needs a reason.
            if (!*problem)
                problem->Set(images::Fault::Unreadable, "page " + std::to_string(at + 1) + " cannot be read");
            return nullptr;
        }
    return reader;
}

// The view is sized and cleared before the first row is read, so a failure or stop after the page
// is opened leaves it partly filled.
bool ReadView(const std::string& path, int maxWidth, int maxHeight, long long maxPixels, View* view,
              images::Problem* problem, int page, const ReadProgress& going) {
    std::unique_ptr<images::ImageReader> reader = OpenPage(path, page, problem);
    if (!reader) return false;
    const images::ImageDesc& desc = reader->Desc();
    const int W = desc.width, H = desc.height;
    const int samples = images::ColourSamples(desc.dataType);
    int w = 0, h = 0;
    ViewSize(W, H, maxWidth, maxHeight, maxPixels, &w, &h);

    Pixels& out = view->pixels;
    out.width = w;
    out.height = h;
    out.dataType = desc.dataType;
    out.bytes.assign(static_cast<std::size_t>(w) * h * samples, 0);
    view->imageWidth = W;
    view->imageHeight = H;
    view->counts.assign(samples, {});
    ByteCounts& counts = view->counts;

    // The output column of each source column, and how many columns each
    // output column gathers.
    std::vector<int> columnOf(W);
    // With W = 5 and w = 2, source columns 0 to 2 go to output column 0 and columns 3 and 4 to
    // column 1, giving counts of 3 and 2. As w never exceeds W, no count is 0, which the division
    // below relies on.
    std::vector<uint32_t> columns(w, 0);
    for (int x = 0; x < W; ++x) {
        columnOf[x] = static_cast<int>(static_cast<long long>(x) * w / W);
        ++columns[columnOf[x]];
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(W) * samples);
    std::vector<uint64_t> sums(static_cast<std::size_t>(w) * samples, 0);
    int outRow = 0;
    uint32_t rowsGathered = 0;
    for (int y = 0; y < H; ++y) {
        if (going && y % 16 == 0 && !going(y, H)) {
            problem->Set(images::Fault::Unreadable, "stopped");
            return false;
        }
        if (!reader->ReadRow(row.data())) {
            *problem = reader->Error();
            if (!*problem) problem->Set(images::Fault::Unreadable, "read failed");
            return false;
        }
        for (int x = 0; x < W; ++x) {
            const unsigned char* from = row.data() + static_cast<std::size_t>(x) * samples;
            uint64_t* to = sums.data() + static_cast<std::size_t>(columnOf[x]) * samples;
            for (int s = 0; s < samples; ++s) {
                to[s] += from[s];
                ++counts[s][from[s]];
            }
        }
        ++rowsGathered;
        // As h never exceeds H, this advances by at most one, so no output row is skipped. With H
        // = 5 and h = 2, row 0 is written after three source rows and row 1 after the last two.
        int nextOutRow = y + 1 < H ? static_cast<int>(static_cast<long long>(y + 1) * h / H) : h;
        if (nextOutRow == outRow) continue;
        unsigned char* target = out.Row(outRow);
        for (int x = 0; x < w; ++x) {
            uint64_t count = static_cast<uint64_t>(columns[x]) * rowsGathered;
            for (int s = 0; s < samples; ++s) {
                std::size_t at = static_cast<std::size_t>(x) * samples + s;
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4
                // = 3.
                target[at] = static_cast<unsigned char>((sums[at] + count / 2) / count);
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsGathered = 0;
        outRow = nextOutRow;
    }
    return true;
}

}  // namespace preview
