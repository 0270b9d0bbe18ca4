// GDI objects for tests: how many are alive, to prove that nothing leaked.
#pragma once

#include <cstddef>

namespace win32::testkit {

// Brushes, pens, bitmaps and fonts alive now; stock objects and system colour
// brushes are not counted, nor are device contexts.
size_t LiveGdiObjects();
// Device contexts alive now (a window DC lives from BeginPaint to EndPaint).
size_t LiveDeviceContexts();

}  // namespace win32::testkit
