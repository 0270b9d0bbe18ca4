/*
 * Forwards both calls unchanged to functions of the same names or purpose in win32, adding no
 * checks or state.
 */
#include "platform/win32/testkit/modules.h"

#include "platform/win32/kernel/module.h"

namespace win32::testkit {

HINSTANCE RegisterStaticModule(const char* fileName, const void* resources, size_t size) {
    return win32::RegisterModule(fileName, resources, size);
}

const char* LastLoaderMessage() { return win32::LastLoaderMessage(); }

}  // namespace win32::testkit
