// Hue, saturation and lightness to RGB, each 0 to 255.
#include "kelfrm40/frame_library.h"
#include "kelfrm40/frame.h"

namespace {

// One channel of the usual two-level HSL construction; 'hue' in turns.
double Channel(double low, double high, double hue) {
    if (hue < 0.0) hue += 1.0;
    if (hue > 1.0) hue -= 1.0;
    if (hue * 6.0 < 1.0) return low + (high - low) * 6.0 * hue;
    if (hue * 2.0 < 1.0) return high;
    if (hue * 3.0 < 2.0) return low + (high - low) * (2.0 / 3.0 - hue) * 6.0;
    return low;
}

unsigned char ToByte(double v) {
    int scaled = static_cast<int>(v * 255.0 + 0.5);
    return static_cast<unsigned char>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled));
}

}  // namespace

// Hue 0 to 255 goes once round the circle (0 is red, about 85 green, about
// 170 blue); saturation 0 gives the grey of the lightness. A null 'out' does nothing.
KELFRM_API void HSLtoRGB(unsigned char hue, unsigned char saturation, unsigned char lightness, _rgb* out) {
    if (!out) return;
    if (saturation == 0) {
        out->red = out->green = out->blue = lightness;
        return;
    }
    double h = hue / 256.0;
    double s = saturation / 255.0;
    double l = lightness / 255.0;
    double high = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    double low = 2.0 * l - high;
    out->red = ToByte(Channel(low, high, h + 1.0 / 3.0));
    out->green = ToByte(Channel(low, high, h));
    out->blue = ToByte(Channel(low, high, h - 1.0 / 3.0));
}
