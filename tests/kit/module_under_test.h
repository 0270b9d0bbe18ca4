// The module under test, for tests that link the module's code statically.
//
//   HINSTANCE module = StaticModuleInstance();   // the module's handle
//   LoadStringA(module, 102, text, sizeof text); // its real resources
//
// StaticModuleInstance registers the module's embedded compiled resources
// once, as a module whose file name is BuiltModulePath(), and returns the
// same handle every time; it never fails for a correct build (it aborts the
// test program with a message when the embedded resources are malformed).
// BuiltModulePath is $FX_BIN_DIR/libthreshold.so, the shared module that
// the build made; an empty text when FX_BIN_DIR is not set.
#pragma once

#include <windows.h>

HINSTANCE StaticModuleInstance();
const char* BuiltModulePath();
