// A baseline JPEG file written in restart intervals encoded apart, so that
// several threads can encode one image.
//
//   JpegIntervalRows(width)                      -> rows of an interval, or 0
//   JpegHeaderBytes(settings, metadata, &bytes, &error)
//                                                -> SOI through the scan header
//   JpegIntervalBytes(settings, first, count, rows, &bytes, &error)
//                                                -> rows first .. first + count - 1
//   then the two bytes of EOI (kJpegEnd) close the file.
//
// The rows are cut into restart intervals of whole MCU rows (every
// component at full resolution, 4:4:4: an MCU is 8 x 8 pixels), all with the
// standard Huffman tables and the same quantisation. The header declares the
// interval (DRI); a run of whole intervals, encoded anywhere and in any
// order, ends byte-aligned, and the runs joined top to bottom with their
// restart markers (RST0 to RST7 in turn, numbered here from each run's place
// in the image) make one valid scan. Each block's coefficients depend on its
// own pixels only, and a restart sets the DC prediction back to 0, so the
// file decodes to exactly the pixels that one encoder without restart
// intervals writes.
//
// Every function returns false with the library's reason in 'error' when it
// cannot encode (out of memory); 'bytes' then holds nothing useful.
#pragma once

#include <string>
#include <vector>

#include "image_file.h"
#include "metadata.h"

namespace images {

struct JpegSettings {
    int width = 0;
    int height = 0;
    FRMDATATYPE dataType = FRM_DATATYPE_GREY;  // rows in the frame's layout of this type
    bool inverted = false;                     // CMYK stored as 255 - ink, with the Adobe marker
    int quality = 95;                          // 1 to 100
    int intervalRows = 0;                      // JpegIntervalRows(width)
};

// The end of the file: EOI.
constexpr unsigned char kJpegEnd[2] = {0xFF, 0xD9};

// Rows of one restart interval for images 'width' pixels wide: whole MCU
// rows covering at least a few thousand pixels, so that the markers cost
// nothing that shows; 0 when one MCU row holds more MCUs than an interval
// may (65535), which JPEG's own limit on width (65500 pixels) rules out.
int JpegIntervalRows(int width);

// Fills 'bytes' with the file's start: SOI, the JFIF or Adobe marker, the
// density and metadata segments (jpeg_metadata.h), the tables, the frame,
// the restart interval and the scan header.
bool JpegHeaderBytes(const JpegSettings& settings, const Metadata* metadata, std::vector<unsigned char>* bytes,
                     std::string* error);

// Fills 'bytes' with the entropy-coded intervals of the 'count' rows from
// row 'first' ('rows', one after another), preceded by the restart marker
// that ends the interval above unless 'first' is 0. 'first' is a multiple of
// settings.intervalRows, and so is 'count' unless the rows end the image.
// Safe to call on several threads at once. The room 'bytes' already has is
// used first.
bool JpegIntervalBytes(const JpegSettings& settings, int first, int count, const unsigned char* rows,
                       std::vector<unsigned char>* bytes, std::string* error);

}  // namespace images
