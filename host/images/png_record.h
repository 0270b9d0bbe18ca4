// What the PNG reader and writer share of libpng: the record each guarded
// step works on, and the error handlers that fill its message.
//
// libpng reports fatal errors by longjmp. Each guarded step is a plain
// function over a plain record (PngRecord) that holds no object with a
// destructor between its setjmp and the calls it guards.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdio>

namespace images {

// One libpng read or write: its structures, the file, and the last error's text.
struct PngRecord {
    png_structp png;
    png_infop info;
    std::FILE* file;
    char message[256];
    unsigned animationFrames;    // an animated PNG's frame count (acTL); 0 for a still image
    bool firstFrameIsImage;      // a frame's control (fcTL) came before the image data: it is frame 1
    bool imageBegun;             // the header and the chunks before the image data are read
    std::size_t mostAllocation;  // reading: the largest block libpng may have; 0 for any
};

// The error handler for a PngRecord given as the error pointer: keeps the
// text in record->message and jumps back to the step's setjmp.
void OnPngError(png_structp png, png_const_charp text);

// The warning handler: warnings change nothing, and are dropped.
void OnPngWarning(png_structp png, png_const_charp text);

}  // namespace images
