// Zoom, pan and drawing of the preview's image.
#include "image_pane.h"

#include <algorithm>
#include <cmath>

namespace preview {

namespace {

// out[x] = the screen colour of line's pixel columns[x], or the background
// where that is -1; the data type's conversion chosen once per row.
template <FRMDATATYPE type>
void ConvertColumnsOf(const unsigned char* line, int samples, const int* columns, int width, Argb* out) {
    for (int x = 0; x < width; ++x)
        out[x] = columns[x] < 0 ? ImagePane::kBackground : ToArgb(type, line + columns[x] * samples);
}

void ConvertColumns(FRMDATATYPE type, const unsigned char* line, int samples, const int* columns, int width,
                    Argb* out) {
    switch (type) {
    case FRM_DATATYPE_RGB: ConvertColumnsOf<FRM_DATATYPE_RGB>(line, samples, columns, width, out); break;
    case FRM_DATATYPE_CMYK: ConvertColumnsOf<FRM_DATATYPE_CMYK>(line, samples, columns, width, out); break;
    // Any type other than RGB and CMYK is drawn as grey.
    default: ConvertColumnsOf<FRM_DATATYPE_GREY>(line, samples, columns, width, out); break;
    }
}

}  // namespace

ImagePane::ImagePane(const fxhost::EffectModule& module, View view, std::string path, std::size_t cacheBudget, int page)
    : module_(module), view_(std::move(view)) {
    // A view as large as the image already holds every file pixel, so only a reduced view needs a
    // cache that reads the file.
    if (view_.pixels.width != view_.imageWidth || view_.pixels.height != view_.imageHeight)
        cache_ = std::make_unique<TileCache>(std::move(path), view_.imageWidth, view_.imageHeight,
                                             view_.pixels.dataType, cacheBudget, page);
    const int samples = view_.pixels.Samples();
    // A one-row image in which pixel v has v in every sample; for RGB, pixel 10 is bytes 30 to 32,
    // all 10. Running the module over it tells what each value becomes.
    values_ = Pixels{256, 1, view_.pixels.dataType, std::vector<unsigned char>(256 * samples)};
    for (int v = 0; v < 256; ++v)
        for (int s = 0; s < samples; ++s) values_.bytes[v * samples + s] = static_cast<unsigned char>(v);
}

bool ImagePane::SetParams(const std::string& params) {
    // The same string again costs no run; haveParams_ lets the very first call through whatever
    // its string is.
    if (haveParams_ && params == params_) return true;
    params_ = params;
    haveParams_ = true;
    const Pixels& v = view_.pixels;
    // Made on the first call and reused after that. result_ gets the view's byte count here
    // because RunOnFrames refuses buffers that differ from the frames' size.
    if (!viewIn_) {
        viewIn_ = std::make_unique<kelfrm::MemoryFrame>(v.width, v.height, v.dataType);
        viewOut_ = std::make_unique<kelfrm::MemoryFrame>(v.width, v.height, v.dataType);
        result_ = Pixels{v.width, v.height, v.dataType, std::vector<unsigned char>(v.bytes.size())};
    }
    const bool valuesDone = RunOnPixels(module_, params_, values_, &valueResult_);
    // The run over the view comes first in the expression, so it is made even when the one over
    // the values failed.
    return RunOnFrames(module_, params_, *viewIn_, *viewOut_, &view_.pixels, &result_) && valuesDone;
}

void ImagePane::SetArea(int width, int height) {
    // At least 1, so that fitScale_ stays above 0 and the divisions by scale_ remain valid for a
    // pane with no area.
    areaWidth_ = std::max(width, 1);
    areaHeight_ = std::max(height, 1);
    fitScale_ = std::min({1.0, static_cast<double>(areaWidth_) / view_.imageWidth,
                          static_cast<double>(areaHeight_) / view_.imageHeight});
    // The view is never larger than the pane, so it shows whole at its own scale.
    fitScale_ = std::min(fitScale_, static_cast<double>(view_.pixels.width) / view_.imageWidth);
    // A new area drops the current zoom and goes back to the fit. Clamp needs the new scale, so it
    // comes last.
    scale_ = fitScale_;
    Clamp();
}

void ImagePane::Clamp() {
    // The pane's size in file pixels. With 1400 shown over an image 1000 wide, the origin becomes
    // (1000 - 1400) / 2 = -200, which leaves a border of 200 file pixels on each side.
    const double shownW = areaWidth_ / scale_, shownH = areaHeight_ / scale_;
    // Smaller than the pane: centred; larger: no empty border on either side.
    originX_ = shownW >= view_.imageWidth ? (view_.imageWidth - shownW) / 2
                                          : std::clamp(originX_, 0.0, view_.imageWidth - shownW);
    originY_ = shownH >= view_.imageHeight ? (view_.imageHeight - shownH) / 2
                                           : std::clamp(originY_, 0.0, view_.imageHeight - shownH);
    // A whole origin puts each pane pixel on exactly one file pixel, and RenderOneToOne can cast
    // it to int without loss. floor also takes a centred -0.5 to -1.
    if (OneToOne()) {
        originX_ = std::floor(originX_);
        originY_ = std::floor(originY_);
    }
}

bool ImagePane::Zoom(int steps, int x, int y) {
    double next = scale_ * std::pow(1.5, steps);
    // Steps of 1.5 from the fit scale rarely land on 1, so anything above or just short of it
    // becomes exactly 1.
    if (next > 0.999) next = 1.0;
    next = std::clamp(next, fitScale_, 1.0);
    if (next == scale_) return false;
    // Keeps the file point under (x, y) in place. At scale 0.5 with origin 100, x = 200 is file
    // column 500; at 0.75 the origin becomes 500 - 266.7 = 233.3. Clamp may still shift it at the
    // image's edges.
    const double fileX = originX_ + x / scale_, fileY = originY_ + y / scale_;
    scale_ = next;
    originX_ = fileX - x / scale_;
    originY_ = fileY - y / scale_;
    Clamp();
    return true;
}

bool ImagePane::Pan(int dx, int dy) {
    const double oldX = originX_, oldY = originY_;
    // Pane pixels become file pixels, and the origin moves against the drag: 10 to the right at
    // scale 0.5 takes it 20 to the left.
    originX_ -= dx / scale_;
    originY_ -= dy / scale_;
    Clamp();
    // Compared after Clamp, so a drag against an edge, or over a centred image, reports no change.
    return originX_ != oldX || originY_ != oldY;
}

bool ImagePane::FilePoint(int x, int y, int* fileX, int* fileY) const {
    // floor, not a plain cast, which would turn -0.4 into 0 and count the border as the first
    // column.
    const double fx = std::floor(originX_ + x / scale_), fy = std::floor(originY_ + y / scale_);
    if (fx < 0 || fy < 0 || fx >= view_.imageWidth || fy >= view_.imageHeight) return false;
    *fileX = static_cast<int>(fx);
    *fileY = static_cast<int>(fy);
    return true;
}

bool ImagePane::Render(Argb* canvas, int stride, bool original, images::Problem* problem) {
    // Having a cache means the view is reduced, so full size needs the file's own pixels. Without
    // one the view is complete and the code below serves at every scale.
    if (OneToOne() && cache_) return RenderOneToOne(canvas, stride, original, problem);
    const Pixels& source = original ? view_.pixels : result_;
    // result_ has no bytes until SetParams has run, so the pane shows plain background until then.
    if (source.bytes.empty()) {
        for (int y = 0; y < areaHeight_; ++y)
            std::fill(canvas + y * stride, canvas + y * stride + areaWidth_, kBackground);
        return true;
    }
    const int samples = source.Samples();
    // The view column and row under each pane column and row; -1 outside.
    const double toViewX = static_cast<double>(source.width) / view_.imageWidth;
    const double toViewY = static_cast<double>(source.height) / view_.imageHeight;
    std::vector<int> columns(areaWidth_);
    for (int x = 0; x < areaWidth_; ++x) {
        // Samples at the centre of the pane pixel. With origin 0, scale 0.25 and a view half the
        // image's width, x = 10 gives file column 42 and view column 21.
        double fileX = originX_ + (x + 0.5) / scale_;
        int column = static_cast<int>(std::floor(fileX * toViewX));
        columns[x] = fileX < 0 || column >= source.width ? -1 : column;
    }
    for (int y = 0; y < areaHeight_; ++y) {
        Argb* out = canvas + static_cast<std::ptrdiff_t>(y) * stride;
        double fileY = originY_ + (y + 0.5) / scale_;
        int row = static_cast<int>(std::floor(fileY * toViewY));
        if (fileY < 0 || row >= source.height) {
            std::fill(out, out + areaWidth_, kBackground);
            continue;
        }
        const unsigned char* line = source.Row(row);
        ConvertColumns(source.dataType, line, samples, columns.data(), areaWidth_, out);
    }
    return true;
}

bool ImagePane::RenderOneToOne(Argb* canvas, int stride, bool original, images::Problem* problem) {
    const int left = static_cast<int>(originX_), top = static_cast<int>(originY_);
    // The part of the pane that lies on the image. For a pane 800 wide over an image 600 wide,
    // left is -100, x0 is 0 and x1 is 600, and drawing starts at canvas column 100.
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(view_.imageWidth, left + areaWidth_), y1 = std::min(view_.imageHeight, top + areaHeight_);
    // Filled first, so the borders are right and the canvas holds no old picture if the read below
    // fails.
    for (int y = 0; y < areaHeight_; ++y) std::fill(canvas + y * stride, canvas + y * stride + areaWidth_, kBackground);
    if (x1 <= x0 || y1 <= y0) return true;
    if (x0 != regionX_ || y0 != regionY_ || region_.width != x1 - x0 || region_.height != y1 - y0) {
        // Set before the read: x0 and y0 are never negative, so after a failure the next call
        // reads again. The parameters go too, as regionResult_ was made from the old pixels.
        regionX_ = regionY_ = -1;
        regionParams_.clear();
        if (!cache_->Read(x0, y0, x1 - x0, y1 - y0, &region_, problem)) return false;
        regionX_ = x0;
        regionY_ = y0;
    }
    // The module runs only when its result is to be shown and the one held is for other parameters
    // or another size; switching to the original and back reuses it.
    if (!original && (regionParams_ != params_ || regionResult_.bytes.size() != region_.bytes.size())) {
        RunOnPixels(module_, params_, region_, &regionResult_);
        regionParams_ = params_;
    }
    const Pixels& source = original ? region_ : regionResult_;
    const int samples = source.Samples();
    for (int y = y0; y < y1; ++y) {
        Argb* out = canvas + static_cast<std::ptrdiff_t>(y - top) * stride + (x0 - left);
        const unsigned char* line = source.Row(y - y0);
        for (int x = 0; x < x1 - x0; ++x) out[x] = ToArgb(source.dataType, line + x * samples);
    }
    return true;
}

}  // namespace preview
