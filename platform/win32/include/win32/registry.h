// registry
#pragma once

#include "types.h"
