// The window classes that the system provides to every instance. The window
// manager registers them once, the first time any class is looked up.
#pragma once

namespace win32 {

void RegisterButtonClass();    // "button"
void RegisterStaticClass();    // "static"
void RegisterDialogClass();    // "#32770", atom 0x8002
void RegisterTrackbarClass();  // "msctls_trackbar32" (comctl/)

}  // namespace win32
