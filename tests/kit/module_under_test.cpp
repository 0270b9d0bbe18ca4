/*
 * Works out the built module's path and registers its embedded resources under that path, each
 * once on first use, with function-local statics keeping both results for later calls.
 */
#include "kit/module_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/testkit/modules.h"
#include "resources/embedded_resources.h"

const char* BuiltModulePath() {
    static const std::string path = [] {
        const char* folder = std::getenv("FX_BIN_DIR");
        return folder ? std::string(folder) + "/libthreshold.so" : std::string();
    }();
    // The string is static, so the returned pointer stays valid after the call.
    return path.c_str();
}

HINSTANCE StaticModuleInstance() {
    static const HINSTANCE instance = [] {
        HINSTANCE registered =
            win32::testkit::RegisterStaticModule(BuiltModulePath(), fx_resources_begin, EmbeddedResourcesSize());
        if (!registered) {
            std::fprintf(stderr, "the module's embedded resources are malformed\n");
            std::abort();
        }
        return registered;
    }();
    return instance;
}
