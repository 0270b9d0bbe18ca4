// Display facts, system colours, message boxes and cursors.
#pragma once

#include "types.h"
