// Where a trackbar's parts sit in its client area, shared by the control and
// the test kit's pointing helpers.
//
// Along the channel axis (x, or y for TBS_VERT, where the minimum is at the
// top) the thumb is 11 pixels long; its centre travels from 7 pixels after
// the start to 7 pixels before the end of the client area, and positions map
// onto that travel linearly, rounded to the nearest pixel. The channel is 4
// pixels thick across the middle, 2 pixels in from the ends; the thumb spans
// the thickness less 3 pixels on each side; ticks are 2 pixels long at the
// edge named by TBS_TOP (TBS_LEFT), or the opposite edge, or both (TBS_BOTH).
#pragma once

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

namespace win32::trackbar {

constexpr int kThumbHalf = 5;
constexpr int kEnd = 2;
constexpr int kTickLength = 2;
constexpr int kThumbInset = 3;

struct Geometry {
    bool vertical = false;
    int along = 0;   // client length along the channel
    int across = 0;  // client thickness
    LONG minimum = 0;
    LONG maximum = 0;

    int First() const { return kEnd + kThumbHalf; }
    int Last() const { return std::max(First(), along - 1 - kEnd - kThumbHalf); }

    // The thumb centre's coordinate along the axis for a position.
    int CentreFor(LONG position) const {
        int64_t span = int64_t(maximum) - minimum, travel = Last() - First();
        if (span <= 0) return First();
        int64_t offset = std::clamp<int64_t>(int64_t(position) - minimum, 0, span);
        return First() + static_cast<int>((offset * travel * 2 + span) / (span * 2));
    }

    // The position whose centre is nearest to a coordinate along the axis.
    LONG PositionAt(int coordinate) const {
        int64_t span = int64_t(maximum) - minimum, travel = Last() - First();
        if (span <= 0 || travel <= 0) return minimum;
        int64_t offset = std::clamp<int64_t>(coordinate - First(), 0, travel);
        return static_cast<LONG>(minimum + (offset * span * 2 + travel) / (travel * 2));
    }

    // A rectangle given along and across the axis, in client coordinates.
    RECT Oriented(int alongFrom, int alongTo, int acrossFrom, int acrossTo) const {
        return vertical ? RECT{acrossFrom, alongFrom, acrossTo, alongTo} : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
    }
    POINT Point(int alongAt, int acrossAt) const { return vertical ? POINT{acrossAt, alongAt} : POINT{alongAt, acrossAt}; }

    RECT Channel() const {
        int middle = across / 2;
        return Oriented(kEnd, std::max(kEnd, along - kEnd), middle - 2, middle + 2);
    }
    RECT Thumb(LONG position) const {
        int centre = CentreFor(position);
        int from = across > 2 * kThumbInset ? kThumbInset : 0;
        int to = across > 2 * kThumbInset ? across - kThumbInset : across;
        return Oriented(centre - kThumbHalf, centre + kThumbHalf + 1, from, to);
    }
};

inline Geometry GeometryOf(int width, int height, DWORD style, LONG minimum, LONG maximum) {
    Geometry g;
    g.vertical = (style & TBS_VERT) != 0;
    g.along = g.vertical ? height : width;
    g.across = g.vertical ? width : height;
    g.minimum = minimum;
    g.maximum = maximum;
    return g;
}

}  // namespace win32::trackbar
