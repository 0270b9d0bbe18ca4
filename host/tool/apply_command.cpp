// fxhost apply: the batch's checks, its outputs, its share of threads, and
// each file's run and report.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "apply.h"
#include "commands.h"
#include "exit_codes.h"
#include "formats.h"
#include "parallel.h"
#include "progress.h"
#include "region.h"
#include "stop_request.h"

namespace fs = std::filesystem;

namespace fxhost {

namespace {

// The -o output of a single input. Returns 0, or the exit code after saying
// why: several inputs, a terminal, an extension that is no type's without
// --format.
int PlanOutput(const ApplyOptions& o, std::vector<std::string>* outputs) {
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
    if (o.run.format.empty() && !ext.empty() && images::FormatForName(ext.substr(1)) == nullptr) {
        Complain("'" + o.output + "': " + ext + " names no file type fxhost writes; give --format TYPE (" +
                 images::FormatList(true) + ")");
        return kExitUsage;
    }
    outputs->push_back(o.output);
    return kExitOk;
}

// The -d outputs: DIR/name for each input, with the extension of --format
// when given. Returns 0, or the exit code after saying why: a folder that is
// missing or not a folder, standard input, two inputs of one name.
int PlanFolder(const ApplyOptions& o, std::vector<std::string>* outputs) {
    std::error_code ec;
    const fs::file_status folder = fs::status(o.folder, ec);
    if (!fs::exists(folder) || !fs::is_directory(folder)) {
        Complain("-d '" + o.folder + "': " + (fs::exists(folder) ? "not a folder" : "no such folder"));
        return kExitWriteFailed;
    }
    const images::Format* format = images::FormatForName(o.run.format);
    std::set<std::string> seen;
    for (const std::string& input : o.inputs) {
        if (input == "-") {
            Complain("standard input cannot go to a folder; use -o");
            return kExitUsage;
        }
        fs::path name = fs::path(input).filename();
        if (format != nullptr) name.replace_extension(images::ExtensionForName(*format, o.run.format));
        std::string output = (fs::path(o.folder) / name).make_preferred().string();
        if (!seen.insert(output).second) {
            Complain("two inputs would both be written to '" + output + "'");
            return kExitUsage;
        }
        outputs->push_back(output);
    }
    return kExitOk;
}

// The output of each input: -o for one, -d for several.
int PlanOutputs(const ApplyOptions& o, std::vector<std::string>* outputs) {
    if (!o.output.empty() && !o.folder.empty()) {
        Complain("give either -o or -d, not both");
        return kExitUsage;
    }
    return o.folder.empty() ? PlanOutput(o, outputs) : PlanFolder(o, outputs);
}

// The options no single file decides: the outputs, the parameter string,
// the region's grammar. Returns 0, or the exit code after a complaint.
int CheckBatch(const ApplyOptions& o, std::vector<std::string>* outputs, std::string* params) {
    if (int code = PlanOutputs(o, outputs)) return code;
    if (!ComposeParams(o.run.params, o.run.levels, o.run.autoLevels, params)) return kExitUsage;
    Region region;
    std::string error;
    if (!o.run.region.empty() && !ParseRegion(o.run.region, &region, &error)) {
        Complain(error);
        return kExitUsage;
    }
    return kExitOk;
}

// One budget of threads: -j files at once, each on its share of the rest.
struct ThreadShare {
    int filesAtOnce = 1;
    int threadsPerFile = 1;
};

ThreadShare ShareThreads(const ApplyOptions& o) {
    const int threads = o.threads > 0 ? o.threads : AvailableCores();
    const int jobs =
        static_cast<int>(std::min<std::size_t>(std::max(1, o.jobs), std::max<std::size_t>(1, o.inputs.size())));
    ThreadShare share;
    share.filesAtOnce = std::min(jobs, threads);
    share.threadsPerFile = std::max(1, threads / share.filesAtOnce);
    return share;
}

// What one file's run says: its failure, or a JSON line a page with
// --report json, or the levels --auto chose (on standard error when the
// image goes to standard output).
void ReportFile(const std::string& input, const ApplyOutcome& outcome, const ApplyOptions& o, bool toStdout,
                ProgressBar* progress) {
    std::FILE* stream = toStdout ? stderr : stdout;
    if (outcome.exitCode == kExitStopped && StopRequested()) {
        // Stopped: one line for the whole batch, at its end.
    } else if (outcome.exitCode != kExitOk) {
        progress->Finish();
        Complain(outcome.error);
    } else if (o.jsonReport) {
        // Each line whole in one call, so that files run at once never mix theirs.
        for (const PageReport& page : outcome.reports) std::fprintf(stream, "%s\n", ReportJson(page).c_str());
    } else if (o.run.autoLevels) {
        if (outcome.autoPages.empty())
            std::fprintf(stream, "%s: auto levels %s; parameters \"%s\"\n", input.c_str(), outcome.autoReport.c_str(),
                         outcome.params.c_str());
        for (const PageLevels& page : outcome.autoPages)
            std::fprintf(stream, "%s: page %d: auto levels %s; parameters \"%s\"\n", input.c_str(), page.page,
                         page.report.c_str(), page.params.c_str());
    }
}

// The batch's end: each note once (none with --quiet), the stop, the first failure's code.
int FinishBatch(const std::vector<int>& codes, const std::vector<std::string>& notes, bool quiet) {
    std::set<std::string> noted;
    for (const std::string& note : notes)
        if (!quiet && !note.empty() && noted.insert(note).second) Complain("note: " + note);
    if (StopRequested()) {
        Complain(std::string("stopped by ") + StopCause() + "; unfinished outputs were not written");
        return kExitStopped;
    }
    for (int code : codes)
        if (code != kExitOk) return code;
    return kExitOk;
}

}  // namespace

bool ComposeParams(const std::optional<std::string>& given, const LevelOptions& l, bool autoLevels,
                   std::string* params) {
    bool friendly = l.all || l.grey || l.red || l.cyan || l.green || l.magenta || l.blue || l.yellow || l.black;
    if (given && (friendly || autoLevels)) {
        Complain("--params cannot be combined with --auto or the level options");
        return false;
    }
    if (autoLevels && friendly) {
        Complain("--auto cannot be combined with the level options");
        return false;
    }
    std::string error;
    if (given) {
        if (!CheckParamString(*given, &error)) {
            Complain(error);
            return false;
        }
        *params = *given;
        return true;
    }
    Levels levels;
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
    if (int code = CheckBatch(o, &outputs, &params)) return code;
    EffectModule module;
    if (!LoadModule(o.plugin, &module)) return kExitModule;

    InstallInterruptHandler();
    const bool toStdout = outputs.size() == 1 && outputs[0] == "-";
    ProgressBar progress(!o.quiet && StderrIsTerminal());
    const int stopAtRow = StopRowFromEnvironment();
    const ThreadShare share = ShareThreads(o);
    std::vector<int> codes(o.inputs.size(), kExitOk);
    std::vector<std::string> notes(2 * o.inputs.size());
    ForEachItem(share.filesAtOnce, o.inputs.size(), [&](std::size_t i) {
        if (StopRequested()) {
            codes[i] = kExitStopped;
            return;
        }
        ApplyJob job{o.inputs[i], outputs[i], params, stopAtRow, share.threadsPerFile, 0, o.run};
        job.options.countShares = o.jsonReport;
        ApplyOutcome outcome = ApplyFile(module, job, &progress);
        codes[i] = outcome.exitCode;
        notes[2 * i] = outcome.note;
        notes[2 * i + 1] = outcome.leftOut;
        ReportFile(o.inputs[i], outcome, o, toStdout, &progress);
    });
    progress.Finish();
    return FinishBatch(codes, notes, o.quiet);
}

}  // namespace fxhost
