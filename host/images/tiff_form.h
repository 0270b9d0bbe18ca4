// How a TIFF page stores its image, as the TIFF reader finds it and the TIFF
// writer keeps it: its compression, the kind of its alpha, whether it is
// bilevel or white-is-zero, its fax options and its kind of page. The
// defaults are what the writer gives an image that was not a TIFF page.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>

#include "image_file.h"

namespace images {

struct TiffForm final : FileForm {
    int compression = COMPRESSION_LZW;       // the page's compression code
    int alphaKind = EXTRASAMPLE_UNASSALPHA;  // kind of the first extra sample (associated or unassociated alpha)
    bool bilevel = false;                    // 1-bit grey: written back so while the result is grey
    bool whiteIsZero = false;                // grey stored with 0 for white
    uint32_t faxOptions = 0;                 // Group 3 coding options
    uint32_t subfileType = 0;                // 0 a full image, 1 a reduced one, 2 a page of several

    bool Bilevel() const override { return bilevel; }
    // The same form, not bilevel: a result with grey levels is written at 8 bits.
    std::shared_ptr<const FileForm> ForGreyLevels() const override;
};

}  // namespace images
