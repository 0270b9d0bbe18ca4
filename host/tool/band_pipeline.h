// One image through decoding, the effect and encoding, in bands of rows on
// several threads at once.
//
// The image is cut into bands of whole rows. Each band is read, run through
// the effect in place, encoded and committed to the output; bands are read
// and committed in order, but the stages of different bands overlap, and
// every stage that the codecs allow (reading a TIFF's strips, compressing a
// band) runs on several threads. At most a fixed number of bands is in
// flight, so the memory held does not grow with the image's height.
//
// A failure in any band stops every band; the outcome names the first band
// (top to bottom) that failed and why, and nothing more is committed.
#pragma once

#include <cstddef>
#include <functional>

#include "image_file.h"

namespace fxhost {

// The effect over one band, in place. False when it failed or was stopped.
using BandEffect = std::function<bool(images::RowBand& band)>;

enum class BandStage { None, Read, Effect, Write };

struct PipelineShape {
    int threads = 1;                               // threads the image may use, the caller's included
    std::size_t bandBytes = std::size_t{1} << 20;  // about this much pixel data a band
    int bandRows = 0;                              // rows a band, when not 0 (rounded to the codecs' needs)
};

struct PipelineOutcome {
    BandStage failedStage = BandStage::None;  // the stage where the first failing band failed
    images::Problem problem;                  // why, for a read or write failure
    int bandRows = 0;                         // rows a band (the last may have fewer)
    int bands = 0;
    std::size_t peakBytes = 0;  // band memory held at most
    explicit operator bool() const { return failedStage == BandStage::None; }
};

// Rows a band for an image of 'height' rows of 'rowBytes' bytes: about
// 'bandBytes' of data, a multiple of every codec's need that is not 0, at
// least one row and at most the image.
int ChooseBandRows(std::size_t rowBytes, int height, std::size_t bandBytes, int readerRows, int writerRows);

// Runs every band of the reader's image through 'effect' into 'writer'
// (which is not finished here).
PipelineOutcome RunPipeline(images::ImageReader& reader, images::ImageWriter& writer, const BandEffect& effect,
                            const PipelineShape& shape);

}  // namespace fxhost
