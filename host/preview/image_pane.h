// The image side of the preview: the view thresholded with the panel's
// parameters, zoom and pan, and the 1:1 pixels read from the file.
//
// The scale is screen pixels per file pixel. It starts at the view's (the
// whole image fits) and a wheel step multiplies it by 1.5 toward 1:1, around
// the pointer; it never passes 1:1, nor goes below the view's. Below 1:1 the
// pane shows the view; at 1:1 it shows the file's own pixels, thresholded
// the same way, read through a bounded tile cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "channel_stats.h"
#include "effect_module.h"
#include "frame_run.h"
#include "tile_cache.h"
#include "view_image.h"

namespace preview {

// A canvas pixel: 0x00RRGGBB.
using Argb = uint32_t;

// The screen colour of a frame pixel of the data type (CMYK as inks on white).
inline Argb ToArgb(FRMDATATYPE dataType, const unsigned char* p) {
    switch (dataType) {
    case FRM_DATATYPE_RGB: return (Argb{p[2]} << 16) | (Argb{p[1]} << 8) | p[0];
    case FRM_DATATYPE_CMYK: {
        const unsigned white = 255 - p[3];
        auto ink = [white](unsigned char c) { return static_cast<Argb>((255 - c) * white / 255); };
        return (ink(p[0]) << 16) | (ink(p[1]) << 8) | ink(p[2]);
    }
    default: return Argb{p[0]} * 0x010101u;
    }
}

class ImagePane {
public:
    // The background where the image does not reach.
    static constexpr Argb kBackground = 0x404040;

    ImagePane(const fxhost::EffectModule& module, View view, std::string path, std::size_t cacheBudget, int page = 1);

    // Thresholds the view with 'params'; nothing happens when they did not
    // change. False when the module failed on the view.
    bool SetParams(const std::string& params);
    const std::string& Params() const { return params_; }
    const View& GetView() const { return view_; }
    const Pixels& Result() const { return result_; }
    // What the module makes of each value: a 256 x 1 image whose pixel v
    // holds v in every sample, thresholded with the same parameters.
    const Pixels& ValueResult() const { return valueResult_; }

    // The pane's size on the screen; the zoom goes back to the whole image.
    void SetArea(int width, int height);
    int AreaWidth() const { return areaWidth_; }
    int AreaHeight() const { return areaHeight_; }
    // Wheel steps (positive toward 1:1) around the pane point (x, y).
    // Returns whether the scale changed.
    bool Zoom(int steps, int x, int y);
    // Moves the image by (dx, dy) screen pixels. Returns whether it moved.
    bool Pan(int dx, int dy);
    double Scale() const { return scale_; }
    double FitScale() const { return fitScale_; }
    bool OneToOne() const { return scale_ >= 1.0; }
    // The file pixel under pane point (x, y), or false outside the image.
    bool FilePoint(int x, int y, int* fileX, int* fileY) const;

    // Draws the pane into canvas rows at 'canvas' ('stride' pixels apart):
    // the original or the thresholded image. False with 'problem' set when
    // the 1:1 pixels cannot be read; the pane then shows the background.
    bool Render(Argb* canvas, int stride, bool original, images::Problem* problem);

    const TileCache* Cache() const { return cache_.get(); }

private:
    void Clamp();
    bool RenderOneToOne(Argb* canvas, int stride, bool original, images::Problem* problem);

    const fxhost::EffectModule& module_;
    View view_;
    Pixels values_, valueResult_;
    std::string params_;
    Pixels result_;
    bool haveParams_ = false;
    // The frames the view runs through, made once.
    std::unique_ptr<kelfrm::MemoryFrame> viewIn_, viewOut_;
    std::unique_ptr<TileCache> cache_;  // null when the view is the image itself

    int areaWidth_ = 0, areaHeight_ = 0;
    double fitScale_ = 1.0, scale_ = 1.0;
    double originX_ = 0, originY_ = 0;  // the file point at the pane's top left

    // The last 1:1 region and its result, kept while nothing changes.
    int regionX_ = -1, regionY_ = -1;
    Pixels region_, regionResult_;
    std::string regionParams_;
};

}  // namespace preview
