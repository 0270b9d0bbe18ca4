// fxhost demo: a grey, an RGB and a CMYK chart, each written and run
// through the module with levels of its own.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "apply.h"
#include "charts.h"
#include "commands.h"
#include "exit_codes.h"
#include "formats.h"

namespace fs = std::filesystem;

namespace fxhost {

// Writes each chart into the folder as an image, then passes that file to ApplyFile, which puts
// the thresholded result beside it. One loaded module serves all the runs, and it is loaded before
// the folder is created, so a bad module path leaves no empty folder behind. The first step that
// fails ends the command with its own exit code, and later charts are not attempted.
int RunDemo(const std::string& folder, const std::string& plugin) {
    EffectModule module;
    if (!LoadModule(plugin, &module)) return kExitModule;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The result of create_directories is not looked at; what counts is that a folder is there
    // afterwards, so one that already existed is fine.
    if (!fs::is_directory(folder, ec)) {
        Complain("cannot create the folder '" + folder + "'");
        return kExitWriteFailed;
    }
    // Each chart gets levels that put its edges at different places.
    const char* const params[] = {"1 50 50 50 50", "0 50 25 75 50", "0 30 50 70 60"};
    int count = 0;
    const Chart* charts = Charts(&count);
    // params is indexed by the chart's position, so Charts may give at most three, in the order
    // the strings were written for.
    for (int i = 0; i < count; ++i) {
        const Chart& chart = charts[i];
        const images::Format& pnm = images::FindFormat("pnm");
        // Without PNG support every chart falls back to PNM. With it, CMYK goes to TIFF, because
        // PNG has no CMYK form.
        const images::Format& type = !images::FindFormat("png").Available() ? pnm
                                     : chart.dataType == FRM_DATATYPE_CMYK  ? images::FindFormat("tiff")
                                                                            : images::FindFormat("png");
        // Comparing addresses works because type is a reference to the object FindFormat returned,
        // not a copy.
        const std::string ext = &type == &pnm ? (chart.dataType == FRM_DATATYPE_GREY ? ".pgm" : ".ppm")
                                              : std::string(".") + type.Extension();
        std::string source = (fs::path(folder) / (std::string(chart.name) + "-chart" + ext)).make_preferred().string();
        std::string result =
            (fs::path(folder) / (std::string(chart.name) + "-threshold" + ext)).make_preferred().string();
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
