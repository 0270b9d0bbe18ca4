// The common controls this project uses: the trackbar.
#pragma once

#include <windows.h>
