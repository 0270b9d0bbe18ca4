// Surfaces, composed captures and paint flushing.
#include "platform/win32/testkit/capture.h"

#include "platform/win32/probe/probe.h"
#include "win32/driver.h"
#include "win32/live.h"

namespace win32::testkit {

void PaintAll(HWND window) { driver::PaintAll(window); }

std::vector<COLORREF> SurfacePixels(HWND window, int* width, int* height) {
    return probe::SurfacePixels(window, width, height);
}

COLORREF PixelAt(HWND window, int x, int y) { return probe::SurfacePixel(window, x, y); }

std::vector<COLORREF> Capture(HWND window, int* width, int* height) { return live::ReadWindow(window, width, height); }

bool HasPendingPaint(HWND window) { return probe::HasPendingPaint(window); }

bool DialogFont(HFONT font, std::string* face, int* pointSize) {
    LOGFONTA description{};
    // GetObjectA returns the number of bytes it filled in; anything but a whole LOGFONTA means the
    // handle is not a font.
    if (GetObjectA(font, sizeof description, &description) != sizeof description) return false;
    if (face) *face = description.lfFaceName;
    // A negative height is a character height and a positive one a cell height; only the magnitude
    // is used. At 96 pixels per inch, -13 gives 13 * 72 / 96 = 9.75, which MulDiv rounds to 10.
    if (pointSize)
        *pointSize =
            MulDiv(description.lfHeight < 0 ? -description.lfHeight : description.lfHeight, 72, driver::LogicalDpi());
    return true;
}

}  // namespace win32::testkit
