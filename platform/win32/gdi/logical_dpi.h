// The display the layer stands for: its logical pixels per inch, which fonts,
// dialog units and control sizes follow.
#pragma once

namespace win32 {

// 96, 120 or 144: the test kit's setting, else 96.
int LogicalDpi();
// Sets the logical pixels per inch; false, leaving it, for any other value
// than 96, 120 and 144. Windows created before keep their size.
bool SetLogicalDpi(int dpi);

// 'value' pixels at 96 dpi scaled to the display, as MulDiv rounds.
int ScaleToDpi(int value);

}  // namespace win32
