// The Win32 interface as this project uses it, for systems that lack it.
//
// Only what the module, the frame library and the host call is declared here,
// written from the documented interface. Each family lives in its own header
// under win32/; this one gathers them, as the system's header does.
#pragma once

#include "win32/types.h"
#include "win32/kernel.h"
#include "win32/user.h"
#include "win32/gdi.h"
#include "win32/sysinfo.h"
#include "win32/registry.h"
