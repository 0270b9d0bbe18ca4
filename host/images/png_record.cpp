// libpng's error handlers for a PngRecord.
#include "png_record.h"

namespace images {

void OnPngError(png_structp png, png_const_charp text) {
    PngRecord* record = static_cast<PngRecord*>(png_get_error_ptr(png));
    std::snprintf(record->message, sizeof record->message, "%s", text);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace images
