// apply, info and demo.
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "apply.h"
#include "charts.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "formats.h"
#include "parallel.h"
#include "progress.h"
#include "region.h"
#include "resources/resource_ids.h"

namespace fs = std::filesystem;

namespace fxhost {

void Complain(const std::string& text) { std::fprintf(stderr, "fxhost: %s\n", text.c_str()); }

namespace {

bool LoadModule(const std::string& plugin, EffectModule* module) {
    std::string error;
    if (module->Load(PluginPath(plugin), &error)) return true;
    Complain(error);
    return false;
}

// The output of each input: -o for one, DIR/name for several (with the
// extension of --format when given). Returns 0, or the exit code after
// saying why: a request that makes no sense, an -o extension that is no
// type's without --format, a -d folder that is missing or not a folder.
int PlanOutputs(const ApplyOptions& o, std::vector<std::string>* outputs) {
    if (!o.output.empty() && !o.folder.empty()) {
        Complain("give either -o or -d, not both");
        return kExitUsage;
    }
    if (o.folder.empty()) {
        if (o.output.empty()) {
            Complain("no output: give -o FILE (or -o - for standard output), or -d DIR");
            return kExitUsage;
        }
        if (o.inputs.size() > 1) {
            Complain("several inputs need -d DIR, not -o");
            return kExitUsage;
        }
        if (o.output == "-" && StdoutIsTerminal()) {
            Complain("refusing to write image data to a terminal; redirect standard output or give -o FILE");
            return kExitUsage;
        }
        const std::string ext = o.output == "-" ? std::string() : fs::path(o.output).extension().string();
        if (!o.format && !ext.empty() && images::FormatForName(ext.substr(1)) == nullptr) {
            Complain("'" + o.output + "': " + ext + " names no file type fxhost writes; give --format TYPE (" +
                     images::FormatList(true) + ")");
            return kExitUsage;
        }
        outputs->push_back(o.output);
        return kExitOk;
    }
    std::error_code ec;
    const fs::file_status folder = fs::status(o.folder, ec);
    if (!fs::exists(folder) || !fs::is_directory(folder)) {
        Complain("-d '" + o.folder + "': " + (fs::exists(folder) ? "not a folder" : "no such folder"));
        return kExitWriteFailed;
    }
    std::set<std::string> seen;
    for (const std::string& input : o.inputs) {
        if (input == "-") {
            Complain("standard input cannot go to a folder; use -o");
            return kExitUsage;
        }
        fs::path name = fs::path(input).filename();
        if (o.format) name.replace_extension(images::ExtensionForName(images::FindFormat(*o.format), o.formatName));
        std::string output = (fs::path(o.folder) / name).string();
        if (!seen.insert(output).second) {
            Complain("two inputs would both be written to '" + output + "'");
            return kExitUsage;
        }
        outputs->push_back(output);
    }
    return kExitOk;
}

}  // namespace

bool ComposeParams(const ApplyOptions& o, std::string* params) {
    const LevelOptions& l = o.levels;
    bool friendly = l.all || l.grey || l.red || l.cyan || l.green || l.magenta || l.blue || l.yellow || l.black;
    if (o.params && (friendly || o.autoLevels)) {
        Complain("--params cannot be combined with --auto or the level options");
        return false;
    }
    if (o.autoLevels && friendly) {
        Complain("--auto cannot be combined with the level options");
        return false;
    }
    if (o.params) {
        std::string error;
        if (!CheckParamString(*o.params, &error)) {
            Complain(error);
            return false;
        }
        *params = *o.params;
        return true;
    }
    Levels levels;
    std::string error;
    if (!ComposeLevels(l, &levels, &error)) {
        Complain(error);
        return false;
    }
    *params = FormatParams(levels);
    return true;
}

int RunApply(const ApplyOptions& o) {
    std::vector<std::string> outputs;
    std::string params;
    if (int code = PlanOutputs(o, &outputs)) return code;
    if (!ComposeParams(o, &params)) return kExitUsage;
    std::optional<Region> region;
    if (!o.region.empty()) {
        std::string error;
        region.emplace();
        if (!ParseRegion(o.region, &*region, &error)) {
            Complain(error);
            return kExitUsage;
        }
    }
    EffectModule module;
    if (!LoadModule(o.plugin, &module)) return kExitModule;

    InstallInterruptHandler();
    const bool toStdout = outputs.size() == 1 && outputs[0] == "-";
    ProgressBar progress(!o.quiet && StderrIsTerminal());
    const int stopAtRow = StopRowFromEnvironment();
    std::vector<int> codes(o.inputs.size(), kExitOk);
    // One budget of threads: -j files at once, each on its share of the rest.
    const int threads = o.threads > 0 ? o.threads : AvailableCores();
    const int jobs =
        static_cast<int>(std::min<std::size_t>(std::max(1, o.jobs), std::max<std::size_t>(1, o.inputs.size())));
    const int filesAtOnce = std::min(jobs, threads);
    const int threadsPerFile = std::max(1, threads / filesAtOnce);
    std::vector<std::string> notes(o.inputs.size());
    ForEachItem(filesAtOnce, o.inputs.size(), [&](std::size_t i) {
        if (StopRequested()) {
            codes[i] = kExitStopped;
            return;
        }
        ApplyJob job;
        job.input = o.inputs[i];
        job.output = outputs[i];
        job.format = o.format;
        job.formatName = o.formatName;
        job.params = params;
        job.autoLevels = o.autoLevels;
        job.stopAtRow = stopAtRow;
        job.eightBit = o.depth == 8;
        job.quality = o.quality;
        job.levelOptions = o.levels;
        job.toGrey = o.toGrey;
        job.region = region;
        job.mask = o.mask;
        job.threads = threadsPerFile;
        job.compressionLevel = o.compressionLevel;
        job.page = o.page;
        ApplyOutcome outcome = ApplyFile(module, job, &progress);
        codes[i] = outcome.exitCode;
        notes[i] = outcome.note;
        if (outcome.exitCode == kExitStopped && StopRequested()) {
            // Stopped: one line for the whole batch, below.
        } else if (outcome.exitCode != kExitOk) {
            progress.Finish();
            Complain(outcome.error);
        } else if (o.autoLevels) {
            std::FILE* stream = toStdout ? stderr : stdout;
            if (outcome.autoPages.empty())
                std::fprintf(stream, "%s: auto levels %s; parameters \"%s\"\n", o.inputs[i].c_str(),
                             outcome.autoReport.c_str(), outcome.params.c_str());
            for (const PageLevels& page : outcome.autoPages)
                std::fprintf(stream, "%s: page %d: auto levels %s; parameters \"%s\"\n", o.inputs[i].c_str(), page.page,
                             page.report.c_str(), page.params.c_str());
        }
    });
    progress.Finish();
    std::set<std::string> noted;  // each note once for the whole batch
    for (const std::string& note : notes)
        if (!note.empty() && noted.insert(note).second) Complain("note: " + note);
    if (StopRequested()) {
        Complain(std::string("stopped by ") + StopCause() + "; unfinished outputs were not written");
        return kExitStopped;
    }
    for (int code : codes)
        if (code != kExitOk) return code;
    return kExitOk;
}

int RunInfo(const std::string& plugin) {
    EffectModule module;
    if (!LoadModule(plugin, &module)) return kExitModule;
    std::printf("module: %s\n", module.path.c_str());
    if (module.query != nullptr) {
        for (int kind = 0; kind <= 2; ++kind) {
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
    std::string name =
        split == std::string::npos ? std::string() : menu.substr(split + 1, menu.find('>', split + 1) - split - 1);
    std::printf("name: %s\n", name.empty() ? "(none)" : name.c_str());
    std::printf("category: %s\n", category.empty() ? "(none)" : category.c_str());
    std::printf("menu path: %s\n", menu.empty() ? "(none)" : menu.c_str());
    std::string params = DefaultParameters(module);
    std::printf("default parameters: %s\n", params.empty() ? "(none)" : params.c_str());
    return kExitOk;
}

int RunDemo(const std::string& folder, const std::string& plugin) {
    EffectModule module;
    if (!LoadModule(plugin, &module)) return kExitModule;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        Complain("cannot create the folder '" + folder + "'");
        return kExitWriteFailed;
    }
    // Each chart gets levels that put its edges at different places.
    const char* const params[] = {"1 50 50 50 50", "0 50 25 75 50", "0 30 50 70 60"};
    int count = 0;
    const Chart* charts = Charts(&count);
    for (int i = 0; i < count; ++i) {
        const Chart& chart = charts[i];
        images::FileType type =
            images::TypeAvailable(images::FileType::Png)
                ? (chart.dataType == FRM_DATATYPE_CMYK ? images::FileType::Tiff : images::FileType::Png)
                : images::FileType::Pnm;
        const std::string ext = type == images::FileType::Pnm ? (chart.dataType == FRM_DATATYPE_GREY ? ".pgm" : ".ppm")
                                                              : images::TypeExtension(type);
        std::string source = (fs::path(folder) / (std::string(chart.name) + "-chart" + ext)).string();
        std::string result = (fs::path(folder) / (std::string(chart.name) + "-threshold" + ext)).string();
        images::Problem problem;
        if (!WriteChart(chart, source, type, &problem)) {
            Complain("cannot write '" + source + "': " + problem.text);
            return ExitFor(problem.fault);
        }
        std::printf("wrote %s: %s\n", source.c_str(), chart.title);
        ApplyJob job;
        job.input = source;
        job.output = result;
        job.params = params[i];
        ApplyOutcome outcome = ApplyFile(module, job, nullptr);
        if (outcome.exitCode != kExitOk) {
            Complain(outcome.error);
            return outcome.exitCode;
        }
        std::printf("wrote %s: thresholded with parameters \"%s\"\n", result.c_str(), params[i]);
    }
    if (count < 3) std::printf("(no CMYK chart: this build writes PNM files only, which cannot hold CMYK)\n");
    return kExitOk;
}

}  // namespace fxhost
