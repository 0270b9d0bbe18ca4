// The run of one file: where its bytes come from and go, the optional first
// pass for --auto, and the image through the band pipeline and the module.
#include "apply.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "auto_levels.h"
#include "band_pipeline.h"
#include "kelfrm40/band_frame.h"
#include "formats.h"
#include "host_records.h"
#include "output_file.h"
#include "streams.h"

namespace fs = std::filesystem;

namespace fxhost {

namespace {

// For messages only: "-" becomes 'standard input', still in quotes. Outputs don't come through
// here, because "-" means standard output for them.
std::string Quoted(const std::string& path) { return "'" + (path == "-" ? std::string("standard input") : path) + "'"; }

// The extension of 'path' without its dot, or "".
std::string ExtensionOf(const std::string& path) {
    // "scan.tar.gz" gives "gz", and a name such as ".bmp" gives "" because a leading dot starts no
    // extension. The empty case is kept apart because substr(1) on an empty string throws.
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// The line that says a lossy output changes the result, naming the lossless
// types this build writes that hold the image.
std::string LossyNote(const images::Format& format, const images::ImageDesc& desc) {
    const std::string lossless = images::LosslessFormatsFor(desc);
    // When no lossless type can hold the image, the advice after the semicolon is left out.
    return std::string(format.name) + " changes the result's 0 and 255 values" +
           (lossless.empty() ? std::string() : "; write " + lossless + " to keep them exact");
}

}  // namespace

// Returns -1, meaning no stop row, unless the whole text is a decimal number from 0 to 0x7ffffffe.
// "12x" fails because 'end' stops at the x, and a number too long for strtol comes back as
// LONG_MAX, which the upper bound refuses.
int StopRowFromEnvironment() {
    const char* text = std::getenv("FXHOST_STOP_AT_ROW");
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    long row = std::strtol(text, &end, 10);
    return (*end == '\0' && row >= 0 && row < 0x7fffffff) ? static_cast<int>(row) : -1;
}

namespace {

// Each step returns early through 'fail', so the order decides which error is reported when
// several apply. Locals are destroyed in reverse order: the writer and reader go before the output
// and the buffered input they work on.
ApplyOutcome ApplyFileOrThrow(const EffectModule& module, const ApplyJob& job, ProgressBar* progress) {
    ApplyOutcome outcome;
    outcome.params = job.params;
    const std::string shownIn = Quoted(job.input);
    const std::string shownOut = job.output == "-" ? std::string("standard output") : "'" + job.output + "'";
    // Returns a copy of 'outcome' as it stands, so parameters and a report that --auto has already
    // filled in survive a later failure.
    auto fail = [&](int code, std::string text) {
        outcome.exitCode = code;
        outcome.error = std::move(text);
        return outcome;
    };

    // Where the input comes from.
    TempFile bufferedInput;
    // Everything below opens 'inputPath', which may be a temporary copy, while messages keep
    // showing the name the user gave through 'shownIn'.
    std::string inputPath = job.input;
    if (job.input == "-") {
        std::string error;
        if (!BufferInput(stdin, &bufferedInput, &error)) return fail(kExitUnreadable, "cannot read standard input: " + error);
        inputPath = bufferedInput.path;
    } else if (ReadableOnlyOnce(job.input)) {
        std::string error;
        std::FILE* in = std::fopen(job.input.c_str(), "rb");
        if (in == nullptr) return fail(kExitUnreadable, "cannot read " + shownIn + ": " + std::strerror(errno));
        bool copied = BufferInput(in, &bufferedInput, &error);
        std::fclose(in);
        if (!copied) return fail(kExitUnreadable, "cannot read " + shownIn + ": " + error);
        inputPath = bufferedInput.path;
    }

    // Where the output goes: never the input itself.
    std::error_code ec;
    // Compares the files themselves, not the spelling, so a link or "./a.bmp" against "a.bmp" is
    // caught. An output that doesn't exist yet compares as different. This has to come before the
    // output is opened.
    if (job.output != "-" && job.input != "-" && fs::equivalent(job.input, job.output, ec))
        return fail(kExitUsage, "refusing to write " + shownOut + " over its own input");
    OutputFile output;
    std::string error;
    // Here and below, a non-zero result is the exit code to return and zero means go on.
    if (int code = output.Open(job.output, &error)) return fail(code, "cannot write " + shownOut + ": " + error);

    if (job.autoLevels) {
        AutoLevels chosen;
        // This pass reads the image from 'inputPath' and the reader opened below reads it again,
        // which is why a pipe had to be buffered first.
        if (int code = ChooseLevels(inputPath, shownIn, &chosen, &error)) return fail(code, error);
        outcome.params = chosen.params;
        outcome.autoReport = chosen.report;
    }

    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(inputPath, &problem);
    if (!reader) return fail(ExitFor(problem.fault), "cannot read " + shownIn + ": " + problem.text);
    const images::ImageDesc desc = reader->Desc();
    // Whether a level option fits depends on the image's data type, so this can't be checked
    // before the reader has opened the file.
    const std::vector<std::string> unfit = UnfitLevelOptions(job.levelOptions, desc.dataType);
    if (!unfit.empty()) {
        std::string options;
        // Joins the names as a sentence would: two give "a and b", three give "a, b and c".
        for (std::size_t i = 0; i < unfit.size(); ++i) options += (i == 0 ? "" : i + 1 == unfit.size() ? " and " : ", ") + unfit[i];
        return fail(kExitUsage, options + (unfit.size() == 1 ? " does" : " do") + " not fit " + shownIn +
                                    (desc.dataType == FRM_DATATYPE_RGB ? ", an " : ", a ") +
                                    images::DataTypeName(desc.dataType) + " image");
    }

    // The output's type: --format, else the output's extension, else the
    // input's type. The name that chose it may promise a narrower kind.
    std::string named = job.formatName;
    // The extension counts only when neither a name nor a type was given, and standard output has
    // none to offer.
    if (named.empty() && !job.format && job.output != "-") named = ExtensionOf(job.output);
    const images::Format* byName = images::FormatForName(named);
    // An extension no format is known by leaves 'byName' null, so the output keeps the input's
    // type.
    const images::FileType type = job.format ? *job.format : byName != nullptr ? byName->type : desc.type;
    const images::Format& format = images::FindFormat(type);
    // An unknown name promises nothing, so the checks below must not see it.
    if (byName == nullptr) named.clear();

    images::ExtraRows extras;
    // The writer is handed a pointer to 'extras', so this object has to outlive it; declaring it
    // first ensures that.
    reader->CarryExtras(&extras);
    // The reduction to 8 bits comes before the checks, so they judge the image that will be
    // written and not the one that was read.
    images::ImageDesc written = job.eightBit ? images::AtMost8Bits(desc) : desc;
    written.compressionLevel = job.compressionLevel;
    written.quality = job.quality;
    if (!images::TypeCanHold(type, written, &problem) || !images::NameHolds(format, named, written, &problem))
        return fail(ExitFor(problem.fault), "cannot write " + shownOut + ": " + problem.text);
    written = images::DescForName(type, named, written);
    std::FILE* stream = nullptr;
    if (int code = output.Stream(format.seeks, &stream, &error))
        return fail(code, "cannot write " + shownOut + ": " + error);
    std::unique_ptr<images::ImageWriter> writer = images::CreateImageOn(
        stream, job.output == "-" ? std::string("standard output") : job.output, type, written, &extras, &problem);
    if (!writer) return fail(ExitFor(problem.fault), "cannot write " + shownOut + ": " + problem.text);

    // Each band is one run of the module over band frames, in place: the
    // module's rectangle is the band, so runs on several threads at once
    // make the same image as one run over all of it.
    if (progress != nullptr) progress->AddRows(desc.height);
    // The pipeline may call this from several threads at once. Each call builds its own frame and
    // context; the module, the parameters and the progress bar are shared.
    BandEffect effect = [&](images::RowBand& band) {
        kelfrm::BandFrame frame(desc.width, desc.height, desc.dataType, band.first, band.count, band.rows);
        RunContext context{progress, job.stopAtRow, 0, band.first};
        int result = RunEffectOnRows(module, outcome.params, frame, frame, band.first, band.count, &context);
        // Adds the rows of the band not yet covered by the context's last position: with 12 of 16
        // reached, 4 more are added. A failed band adds nothing here.
        if (progress != nullptr && result) progress->Advance(band.count - context.lastPosition);
        return result != 0;
    };
    PipelineShape shape;
    shape.threads = job.threads;
    shape.bandRows = job.bandRows;
    PipelineOutcome run = RunPipeline(*reader, *writer, effect, shape);
    // The effect works in place on one set of buffers, so source and destination report the same
    // peak.
    outcome.source = kelfrm::FrameMemory{0, run.peakBytes};
    outcome.destination = kelfrm::FrameMemory{0, run.peakBytes};

    // Tested before the other failures, since a stop can also show up as a failed effect. A stop
    // request counts even when every band went through, and the output is then not completed. A
    // stop row at or beyond the height is ignored: row 500 of a 400-row image stops nothing.
    const bool stopped = StopRequested() || (job.stopAtRow >= 0 && job.stopAtRow < desc.height &&
                                             run.failedStage == BandStage::Effect);
    if (stopped) return fail(kExitStopped, "stopped; " + shownOut + " was not written");
    if (run.failedStage == BandStage::Read)
        return fail(ExitFor(run.problem ? run.problem.fault : images::Fault::Unreadable),
                    "cannot read " + shownIn + ": " + (run.problem ? run.problem.text : std::string("read failed")));
    if (run.failedStage == BandStage::Effect) return fail(kExitModule, "the module failed on " + shownIn);
    // Finish is called only when no stage failed. Its reason is then in the writer, while a failed
    // band's reason is in 'run.problem'.
    if (run.failedStage == BandStage::Write || !writer->Finish()) {
        const images::Problem& why = run.problem ? run.problem : writer->Error();
        return fail(kExitWriteFailed, "cannot write " + shownOut + ": " + (why ? why.text : std::string("write failed")));
    }
    // The writer goes first, so that it no longer holds the stream when the output is completed.
    writer.reset();

    if (int code = output.Complete(&error)) return fail(code, "cannot write " + shownOut + ": " + error);
    if (format.lossy) outcome.note = LossyNote(format, written);
    return outcome;
}

}  // namespace

// Turns an allocation failure into an ordinary outcome; other exceptions pass through. The outcome
// is a new one, so it carries neither parameters nor an --auto report.
ApplyOutcome ApplyFile(const EffectModule& module, const ApplyJob& job, ProgressBar* progress) {
    try {
        return ApplyFileOrThrow(module, job, progress);
    } catch (const std::bad_alloc&) {
        // A row of an absurdly wide image: the temporary files are gone already.
        ApplyOutcome outcome;
        outcome.exitCode = kExitUnsupported;
        outcome.error = "cannot read " + Quoted(job.input) + ": the image is too large for memory";
        return outcome;
    }
}

}  // namespace fxhost
