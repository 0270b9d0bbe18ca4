// Where a trackbar's parts sit in its client area, shared by the control and
// the test kit's pointing helpers.
//
// Along the channel axis (x, or y for TBS_VERT, where the minimum is at the
// top) the thumb is 11 pixels long; its centre travels from 7 pixels after
// the start to 7 pixels before the end of the client area, and positions map
// onto that travel linearly, rounded to the nearest pixel.
//
// Across the axis, ticks are 3 pixels long (the two end ticks 4), one pixel
// in from the edge named by TBS_TOP (TBS_LEFT), or the opposite edge, or both
// (TBS_BOTH). The thumb fills the rest but for a pixel at the free edge and a
// pixel gap after the ticks; it is pointed toward the ticks by its first 5
// pixels, and rectangular with TBS_BOTH or TBS_NOTICKS. The channel is 4
// pixels thick, centred on the thumb's rectangular part, 2 pixels in from the
// ends of the client area.
#pragma once

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

namespace win32::trackbar {

constexpr int kThumbHalf = 5;
constexpr int kEnd = 2;
constexpr int kTickLength = 3;
constexpr int kTickZone = 5;      // edge gap, tick and the gap after it
constexpr int kChannelThickness = 4;

// Which way a thumb points.
enum class Tip { None, Near, Far };

struct Geometry {
    bool vertical = false;
    int along = 0;   // client length along the channel
    int across = 0;  // client thickness
    LONG minimum = 0;
    LONG maximum = 0;
    bool ticksNear = false;  // TBS_TOP / TBS_LEFT, or TBS_BOTH
    bool ticksFar = true;    // the default side, or TBS_BOTH
    Tip point = Tip::Far;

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

    // The thumb's extent across the axis.
    void ThumbAcross(int* from, int* to) const {
        *from = ticksNear ? kTickZone : (ticksFar ? 1 : 2);
        *to = ticksFar ? across - kTickZone : (ticksNear ? across - 1 : across - 2);
        if (*to - *from < 4) {
            *from = 0;
            *to = across;
        }
    }
    // The middle of the thumb across the axis, where pointing reaches it.
    int ThumbMiddle() const {
        int from, to;
        ThumbAcross(&from, &to);
        return (from + to - 1) / 2;
    }
    RECT Channel() const {
        int from, to;
        ThumbAcross(&from, &to);
        if (point == Tip::Near) from = std::min(to, from + kThumbHalf);
        if (point == Tip::Far) to = std::max(from, to - kThumbHalf);
        int middle = (from + to) / 2;
        return Oriented(kEnd, std::max(kEnd, along - kEnd), middle - kChannelThickness / 2,
                        middle + kChannelThickness / 2);
    }
    RECT Thumb(LONG position) const {
        int centre = CentreFor(position);
        int from, to;
        ThumbAcross(&from, &to);
        return Oriented(centre - kThumbHalf, centre + kThumbHalf + 1, from, to);
    }
    // A tick at a coordinate along the axis, at the near or far edge.
    RECT Tick(int at, bool nearEdge, bool end) const {
        int length = kTickLength + (end ? 1 : 0);
        return nearEdge ? Oriented(at, at + 1, 1 - (end ? 1 : 0), 1 + kTickLength)
                        : Oriented(at, at + 1, across - 1 - kTickLength, across - 1 - kTickLength + length);
    }
};

inline Geometry GeometryOf(int width, int height, DWORD style, LONG minimum, LONG maximum) {
    Geometry g;
    g.vertical = (style & TBS_VERT) != 0;
    g.along = g.vertical ? height : width;
    g.across = g.vertical ? width : height;
    g.minimum = minimum;
    g.maximum = maximum;
    bool ticks = !(style & TBS_NOTICKS);
    g.ticksNear = ticks && ((style & TBS_TOP) || (style & TBS_BOTH));
    g.ticksFar = ticks && (!(style & TBS_TOP) || (style & TBS_BOTH));
    g.point = !ticks || (style & TBS_BOTH) ? Tip::None : (style & TBS_TOP) ? Tip::Near : Tip::Far;
    return g;
}

}  // namespace win32::trackbar
