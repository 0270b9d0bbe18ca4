// GDI objects for tests: how many are alive, to prove that nothing leaked.
#pragma once

#include <cstddef>

#include "platform/win32/testkit/testkit_api.h"

namespace win32::testkit {

// Brushes, pens, bitmaps and fonts alive now; stock objects and system colour
// brushes are not counted, nor are device contexts.
WIN32_TESTKIT_API size_t LiveGdiObjects();
// Device contexts alive now (a window DC lives from BeginPaint to EndPaint).
WIN32_TESTKIT_API size_t LiveDeviceContexts();

}  // namespace win32::testkit
