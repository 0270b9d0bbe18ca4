// The module's compiled resources (.res data) as embedded in the module's
// shared object on systems without native resources. The symbols are hidden:
// they never become exports of the module.
#pragma once

#include <cstddef>

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char fx_resources_begin[];
__attribute__((visibility("hidden"))) extern const unsigned char fx_resources_end[];
}

// The size of the embedded .res data in bytes.
inline size_t EmbeddedResourcesSize() { return size_t(fx_resources_end - fx_resources_begin); }
