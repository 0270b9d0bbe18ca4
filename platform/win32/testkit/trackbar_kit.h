// Trackbars for tests: where to point to reach a position (win32::driver's).
//
//   POINT from = ThumbCenter(slider);
//   POINT to = PointForPosition(slider, 30);
//   MouseDown(slider, from.x, from.y); MouseMove(slider, to.x, to.y); MouseUp(slider, to.x, to.y);
//
// Points are in the trackbar's client coordinates. For a window that is not
// a trackbar both give (-1, -1).
#pragma once

#include <windows.h>

namespace win32::testkit {

// The middle of the thumb at its current position.
POINT ThumbCenter(HWND trackbar);
// A point that dragging the thumb's middle to sets 'position' (clamped into
// the range). When the range has more positions than the channel has pixels
// some positions cannot be pointed at; the point then reaches the nearest one
// that can (PositionAtPoint tells which).
POINT PointForPosition(HWND trackbar, LONG position);
// The position that dragging the thumb's middle to 'point' gives; or, for a
// window that is not a trackbar, -1.
LONG PositionAtPoint(HWND trackbar, POINT point);

}  // namespace win32::testkit
