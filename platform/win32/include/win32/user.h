// user
#pragma once

#include "types.h"
