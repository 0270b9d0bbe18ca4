// gdi
#pragma once

#include "types.h"
