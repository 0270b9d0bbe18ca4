// The checks and loading that come before the window.
#include "preview_command.h"

#include <filesystem>
#include <system_error>

#include "commands.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "preview_window.h"

namespace fs = std::filesystem;

namespace preview {

std::string DefaultOutputName(const std::string& input) {
    fs::path path(input);
    fs::path name = path.stem();
    name += "-threshold";
    name += path.extension();
    return (path.parent_path() / name).string();
}

int RunPreview(const PreviewOptions& o) {
    if (o.input == "-") {
        fxhost::Complain("preview reads its input more than once; give a file, not standard input");
        return fxhost::kExitUsage;
    }
    PreviewStart start;
    start.options = &o;
    if (!fxhost::ComposeParams(o.params, o.levels, false, &start.params)) return fxhost::kExitUsage;
    start.output = o.output.empty() ? DefaultOutputName(o.input) : o.output;

    // The checks apply makes before reading, made before the window opens,
    // so that no one sets levels for an output that cannot be written.
    std::error_code ec;
    const std::string shownOut = "'" + start.output + "'";
    if (start.output == "-") {
        fxhost::Complain("preview writes a file; give -o FILE");
        return fxhost::kExitUsage;
    }
    if (fs::equivalent(o.input, start.output, ec)) {
        fxhost::Complain("refusing to write " + shownOut + " over its own input");
        return fxhost::kExitUsage;
    }
    fs::path folder = fs::path(start.output).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        fxhost::Complain("cannot write " + shownOut + ": folder '" + folder.string() + "' does not exist");
        return fxhost::kExitWriteFailed;
    }

    fxhost::EffectModule module;
    if (!fxhost::LoadModule(o.plugin, &module)) return fxhost::kExitModule;
    if (!module.HasSettingsPhase()) {
        fxhost::Complain("the module has no settings phase (FXBeginParms, FXGetParms, FXEndParms)");
        return fxhost::kExitModule;
    }
    start.module = &module;
    return RunPreviewWindow(start);
}

}  // namespace preview
