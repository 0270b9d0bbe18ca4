// Where a trackbar's parts sit in its client area, shared by the control and
// the test kit's pointing helpers.
//
// Along the channel axis (x, or y for TBS_VERT, where the minimum is at the
// top) the channel runs from 6 pixels after the start to 6 pixels before the
// end of the client area. The thumb is 7 pixels long; its centre travels from
// 3 pixels inside one end of the channel to 3 inside the other, and a
// position maps onto that travel linearly, rounded down, so that 101
// positions over 71 pixels put the ticks of every tenth 7 or 8 pixels apart.
//
// Across the axis the parts keep their sizes whatever the client's
// thickness, laid out from the top (left) edge: a 5-pixel margin, then the
// ticks' zone when ticks are on that side (TBS_TOP, TBS_LEFT or TBS_BOTH),
// then the 11-pixel thumb, then the ticks' zone when ticks are on the other
// side (the default, or TBS_BOTH). A zone is 5 pixels: ticks 3 long (the two
// end ticks 4, the extra pixel away from the thumb) and a pixel's gap before
// the thumb. The thumb points toward its ticks with its first 3 rows, and is
// rectangular with TBS_BOTH or TBS_NOTICKS; the channel is 4 pixels thick,
// centred on the thumb's rectangular part. A client thinner than that
// natural size (26 pixels with ticks on one side) cuts off the far side.
#pragma once

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

namespace win32::trackbar {

constexpr int kThumbHalf = 3;                   // the thumb is 2 * 3 + 1 pixels along the axis
constexpr int kChannelEnd = 6;                  // channel to client end, along the axis
constexpr int kMargin = 5;                      // top (left) edge to the first part, across
constexpr int kTickLength = 3;                  // an end tick is one longer
constexpr int kTickZone = kTickLength + 1 + 1;  // the end ticks' length and the gap
constexpr int kThumbLength = 11;                // across the axis
constexpr int kThumbPoint = 3;                  // rows of the pointed end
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

    int First() const { return kChannelEnd + kThumbHalf; }
    int Last() const { return std::max(First(), along - 1 - kChannelEnd - kThumbHalf); }

    // The thumb centre's coordinate along the axis for a position.
    int CentreFor(LONG position) const {
        int64_t span = int64_t(maximum) - minimum, travel = Last() - First();
        if (span <= 0) return First();
        int64_t offset = std::clamp<int64_t>(int64_t(position) - minimum, 0, span);
        return First() + static_cast<int>(offset * travel / span);
    }

    // The position whose centre is nearest to a coordinate along the axis,
    // the lower of two as near.
    LONG PositionAt(int coordinate) const {
        int64_t span = int64_t(maximum) - minimum, travel = Last() - First();
        if (span <= 0 || travel <= 0) return minimum;
        int64_t offset = std::clamp<int64_t>(int64_t(coordinate) - First(), 0, travel);
        int64_t below = offset * span / travel;  // its centre is at or before the coordinate
        LONG best = static_cast<LONG>(minimum + below);
        if (below < span) {
            LONG above = best + 1;
            if (CentreFor(above) - coordinate < coordinate - CentreFor(best)) best = above;
        }
        return best;
    }

    // A rectangle given along and across the axis, in client coordinates.
    RECT Oriented(int alongFrom, int alongTo, int acrossFrom, int acrossTo) const {
        return vertical ? RECT{acrossFrom, alongFrom, acrossTo, alongTo}
                        : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
    }
    POINT Point(int alongAt, int acrossAt) const {
        return vertical ? POINT{acrossAt, alongAt} : POINT{alongAt, acrossAt};
    }

    // The thumb's extent across the axis; it may reach past the client.
    int ThumbNear() const { return kMargin + (ticksNear ? kTickZone : 0); }
    int ThumbFar() const { return ThumbNear() + kThumbLength; }
    // The middle of the thumb's part inside the client, across the axis,
    // where pointing reaches it.
    int ThumbMiddle() const {
        int from = std::min(ThumbNear(), std::max(0, across - 1));
        int to = std::max(from + 1, std::min(ThumbFar(), across));
        return (from + to - 1) / 2;
    }
    RECT Channel() const {
        int from = ThumbNear(), to = ThumbFar();
        if (point == Tip::Near) from += kThumbPoint;
        if (point == Tip::Far) to -= kThumbPoint;
        int top = from + (to - from - kChannelThickness) / 2;
        return Oriented(kChannelEnd, std::max(kChannelEnd, along - kChannelEnd), top, top + kChannelThickness);
    }
    RECT Thumb(LONG position) const {
        int centre = CentreFor(position);
        return Oriented(centre - kThumbHalf, centre + kThumbHalf + 1, ThumbNear(), ThumbFar());
    }
    // A tick at a coordinate along the axis, on the near or far side of the
    // thumb; an end tick is a pixel longer, away from the thumb.
    RECT Tick(int at, bool nearSide, bool end) const {
        int extra = end ? 1 : 0;
        if (nearSide) return Oriented(at, at + 1, ThumbNear() - 1 - kTickLength - extra, ThumbNear() - 1);
        return Oriented(at, at + 1, ThumbFar() + 1, ThumbFar() + 1 + kTickLength + extra);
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
