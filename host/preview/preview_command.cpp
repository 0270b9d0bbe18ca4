// The checks and loading that come before the window.
#include "preview_command.h"

#include <filesystem>
#include <system_error>

#include "commands.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "formats.h"
#include "image_file.h"
#include "preview_window.h"

namespace fs = std::filesystem;

namespace preview {

// Checks and loads what the preview needs, with the window opened last, so a failure ends in a
// complaint and an exit code. RunPreview composes the parameters, has ChooseOutput open the input
// and settle the output's name, checks that name against the file system, then loads the module.
// ChooseOutput turns to DefaultOutputName when no output was given. What passes goes to
// RunPreviewWindow in one PreviewStart.
std::string DefaultOutputName(const std::string& input, const std::string& extension) {
    fs::path path(input);
    fs::path name = path.stem();
    name += "-threshold";
    // stem() drops just the last extension, so "scan.tar.gz" becomes "scan.tar-threshold.gz".
    name += extension.empty() ? path.extension().string() : "." + extension;
    return (path.parent_path() / name).string();
}

int ChooseOutput(const PreviewOptions& o, std::string* output) {
    const std::string shownIn = "'" + o.input + "'";
    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(o.input, &problem);
    if (!reader) {
        fxhost::Complain("cannot read " + shownIn + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    const int pages = reader->Pages();
    if (o.page > pages) {
        fxhost::Complain("cannot read " + shownIn + ": it has " + std::to_string(pages) +
                         (pages == 1 ? " page" : " pages") + ", so there is no page " + std::to_string(o.page));
        return fxhost::kExitUsage;
    }
    // Walks to the asked page, as the checks below use the description read after this loop. Page
    // 3 takes two steps; pages 0 and 1 take none.
    for (int page = 1; page < o.page; ++page)
        if (!reader->NextPage()) {
            fxhost::Complain("cannot read " + shownIn + ": " + reader->Error().text);
            return fxhost::ExitFor(reader->Error().fault);
        }
    const images::ImageDesc& desc = reader->Desc();
    // Page 0 means every page just when the file has several: with 3 pages the format must hold
    // them all, with 1 page a single-page format will do.
    const bool everyPage = pages > 1 && o.page == 0;
    if (o.output.empty()) {
        const images::Format* own = desc.format;
        const bool ownHolds = own != nullptr && own->Writable() && (!everyPage || own->writesPages);
        *output = ownHolds ? DefaultOutputName(o.input)
                           : DefaultOutputName(o.input, images::FindFormat(everyPage ? "tiff" : "png").Extension());
    } else {
        *output = o.output;
    }
    const std::string shownOut = "'" + *output + "'";
    const std::string ext = fs::path(*output).extension().string();
    // ".png" becomes "png". An empty extension is kept as it is, because substr(1) of an empty
    // string throws.
    const std::string named = ext.empty() ? ext : ext.substr(1);
    const images::Format* byName = images::FormatForName(named);
    const images::Format& format = byName != nullptr ? *byName : *desc.format;
    if (everyPage && !format.writesPages) {
        fxhost::Complain("cannot write " + shownOut + ": " + format.name + " holds one page and " + shownIn + " has " +
                         std::to_string(pages) + "; pick one with --page N");
        return fxhost::kExitUnsupported;
    }
    if (!images::CanWrite(format, desc, &problem) ||
        !images::NameHolds(format, byName != nullptr ? named : std::string(), desc, &problem)) {
        fxhost::Complain("cannot write " + shownOut + ": " + problem.text);
        return fxhost::ExitFor(problem.fault);
    }
    return fxhost::kExitOk;
}

int RunPreview(const PreviewOptions& o) {
    if (o.input == "-") {
        fxhost::Complain("preview reads its input more than once; give a file, not standard input");
        return fxhost::kExitUsage;
    }
    PreviewStart start;
    start.options = &o;
    if (!fxhost::ComposeParams(o.params, o.levels, false, &start.params)) return fxhost::kExitUsage;
    if (int code = ChooseOutput(o, &start.output)) return code;

    // The checks apply makes before reading, made before the window opens,
    // so that no one sets levels for an output that cannot be written.
    std::error_code ec;
    const std::string shownOut = "'" + start.output + "'";
    if (start.output == "-") {
        fxhost::Complain("preview writes a file; give -o FILE");
        return fxhost::kExitUsage;
    }
    // Compares the files themselves, so another spelling of the input's path or a link to it is
    // caught too. An output that does not exist yet gives false, with ec set instead of an
    // exception, and passes.
    if (fs::equivalent(o.input, start.output, ec)) {
        fxhost::Complain("refusing to write " + shownOut + " over its own input");
        return fxhost::kExitUsage;
    }
    fs::path folder = fs::path(start.output).parent_path();
    // A bare file name has an empty parent path, for which is_directory would be false.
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
    // start points to the caller's options and this local module; both stay alive because the
    // window runs to its end inside this call.
    start.module = &module;
    return RunPreviewWindow(start);
}

}  // namespace preview
