// fxhost info: the module's queries, exports, name, category and defaults.
#include <cstdio>

#include "commands.h"
#include "exit_codes.h"
#include "resources/resource_ids.h"

namespace fxhost {

// Prints what a loaded module tells about itself: its answers to the queries, which exports it
// has, the texts in its string resources and its default parameters. A module that fails to load
// is the one case that ends in an error; a missing export or an empty text is shown as such and
// the exit code stays kExitOk.
int RunInfo(const std::string& plugin) {
    EffectModule module;
    if (!LoadModule(plugin, &module)) return kExitModule;
    std::printf("module: %s\n", module.path.c_str());
    if (module.query != nullptr) {
        for (int kind = 0; kind <= 2; ++kind) {
            // Both records are made afresh for each kind, so no answer carries over into the next
            // query.
            HostRecord host{};
            host.capacity = 50;
            QueryRecord answer{};
            answer.units = 1;
            int result = module.query(kind, &host, &answer);
            if (kind == 1)
                std::printf("query 1 (units 1, capacity 50): result %d, answer %d\n", result, answer.answer);
            else
                std::printf("query %d: result %d, answer %d\n", kind, result, answer.answer);
        }
    }
    // The names repeat those that EffectModule::Load looks up; an export added there needs a row
    // here to be listed.
    const struct {
        const char* name;
        bool present;
    } exports[] = {
        {"FXQuery", module.query != nullptr},
        {"FXBeginEffect", module.beginEffect != nullptr},
        {"FXApplyEffect", module.applyEffect != nullptr},
        {"FXEndEffect", module.endEffect != nullptr},
        {"FXBeginParms", module.beginParms != nullptr},
        {"FXGetParms", module.getParms != nullptr},
        {"FXEndParms", module.endParms != nullptr},
        {"DlgProc", module.dlgProc != nullptr},
        {"DllRegisterServer", module.registerServer != nullptr},
    };
    std::printf("exports:");
    for (const auto& e : exports) std::printf(" %s%s", e.name, e.present ? "" : " (missing)");
    std::printf("\n");
    std::string menu = module.String(IDS_MENU_PATH), category = module.String(IDS_CATEGORY);
    std::size_t split = menu.find('>');
    // The name is the part between the first and second '>': "A>B>C" gives "B". Without a second
    // one the count becomes huge and substr stops at the end, so "A>B" gives "B" as well.
    std::string name =
        split == std::string::npos ? std::string() : menu.substr(split + 1, menu.find('>', split + 1) - split - 1);
    std::printf("name: %s\n", name.empty() ? "(none)" : name.c_str());
    std::printf("category: %s\n", category.empty() ? "(none)" : category.c_str());
    std::printf("menu path: %s\n", menu.empty() ? "(none)" : menu.c_str());
    // This may call the module's FXGetParms, not just read its resources.
    std::string params = DefaultParameters(module);
    std::printf("default parameters: %s\n", params.empty() ? "(none)" : params.c_str());
    return kExitOk;
}

}  // namespace fxhost
