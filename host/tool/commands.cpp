// What every command shares: its one-line complaint and the module it loads.
#include "commands.h"

#include <cstdio>

namespace fxhost {

void Complain(const std::string& text) { std::fprintf(stderr, "fxhost: %s\n", text.c_str()); }

bool LoadModule(const std::string& plugin, EffectModule* module) {
    std::string error;
    if (module->Load(PluginPath(plugin), &error)) return true;
    Complain(error);
    return false;
}

}  // namespace fxhost
