/*
 * Registers in-memory modules and reads the loader's last message, both by way of the probe.
 */
#include "platform/win32/testkit/modules.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

HINSTANCE RegisterStaticModule(const char* fileName, const void* resources, size_t size) {
    return probe::RegisterStaticModule(fileName, resources, size);
}

const char* LastLoaderMessage() { return probe::LastLoaderMessage(); }

}  // namespace win32::testkit
