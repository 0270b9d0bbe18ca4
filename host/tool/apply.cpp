// The run of one file: where its bytes come from and go, the optional first
// pass for --auto, and each page through the band pipeline and the module.
#include "apply.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "auto_levels.h"
#include "band_pipeline.h"
#include "kelfrm40/band_frame.h"
#include "formats.h"
#include "grey_reader.h"
#include "host_records.h"
#include "mask_blend.h"
#include "output_file.h"
#include "streams.h"

namespace fs = std::filesystem;

namespace fxhost {

namespace {

std::string Quoted(const std::string& path) { return "'" + (path == "-" ? std::string("standard input") : path) + "'"; }

// The extension of 'path' without its dot, or "".
std::string ExtensionOf(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// The line that says a lossy output changes the result, naming the lossless
// types this build writes that hold the image.
std::string LossyNote(const images::Format& format, const images::ImageDesc& desc) {
    const std::string lossless = images::LosslessFormatsFor(desc);
    return std::string(format.name) + " changes the result's 0 and 255 values" +
           (lossless.empty() ? std::string() : "; write " + lossless + " to keep them exact");
}

// The input as the run sees it: grey with --to-grey. Null with 'problem' set.
std::unique_ptr<images::ImageReader> OpenInput(const std::string& path, bool toGrey, images::Problem* problem) {
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, problem);
    if (reader && toGrey) reader = images::ReadAsGrey(std::move(reader));
    return reader;
}

// The --mask image for an image of width x height: grey and of that size.
// Null with the exit code and the reason when it is not.
std::unique_ptr<images::ImageReader> OpenMask(const std::string& path, int width, int height, int* code,
                                              std::string* error) {
    images::Problem problem;
    std::unique_ptr<images::ImageReader> mask = images::OpenImage(path, &problem);
    if (!mask) {
        *code = ExitFor(problem.fault);
        *error = "cannot read the mask '" + path + "': " + problem.text;
        return nullptr;
    }
    const images::ImageDesc& desc = mask->Desc();
    if (desc.dataType != FRM_DATATYPE_GREY || desc.width != width || desc.height != height) {
        *code = kExitUsage;
        *error = "the mask '" + path + "' is " + (desc.dataType == FRM_DATATYPE_RGB ? "an " : "a ") +
                 images::DataTypeName(desc.dataType) + " image of " + std::to_string(desc.width) + "x" +
                 std::to_string(desc.height) + "; it must be a grey image of " + std::to_string(width) + "x" +
                 std::to_string(height);
        return nullptr;
    }
    return mask;
}

}  // namespace

int StopRowFromEnvironment() {
    const char* text = std::getenv("FXHOST_STOP_AT_ROW");
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    long row = std::strtol(text, &end, 10);
    return (*end == '\0' && row >= 0 && row < 0x7fffffff) ? static_cast<int>(row) : -1;
}

namespace {

// The largest of two memory figures, for a run over several pages.
kelfrm::FrameMemory Larger(kelfrm::FrameMemory a, kelfrm::FrameMemory b) {
    return {std::max(a.held, b.held), std::max(a.peak, b.peak)};
}

// Per frame byte, the pixels of a page's area that became 255.
using WhiteCounts = std::array<std::atomic<uint64_t>, 4>;

// Counts the 255s of the band's rows top to bottom inside 'area' into 'whites'.
void CountWhites(const images::RowBand& band, const images::ImageDesc& desc, const PixelRect& area, int top, int bottom,
                 WhiteCounts* whites) {
    const int samples = images::ColourSamples(desc.dataType);
    const std::size_t stride = static_cast<std::size_t>(desc.width) * samples;
    uint64_t counts[4] = {0, 0, 0, 0};
    for (int y = top; y <= bottom; ++y) {
        const unsigned char* row = band.rows + static_cast<std::size_t>(y - band.first) * stride;
        for (int x = area.left; x <= area.right; ++x)
            for (int s = 0; s < samples; ++s) counts[s] += row[static_cast<std::size_t>(x) * samples + s] == 255;
    }
    for (int s = 0; s < samples; ++s) (*whites)[s] += counts[s];
}

// Runs the module over the reader's current page into the writer's current
// page, every row, the module working on 'area' only; with 'whites', counts
// the area's 255s there too. 0, or an exit code with the reason in 'error'.
int RunPage(const EffectModule& module, const std::string& params, images::ImageReader& reader,
            images::ImageWriter& writer, const PixelRect& area, const ApplyJob& job, ProgressBar* progress,
            WhiteCounts* whites, ApplyOutcome* outcome, std::string* error) {
    const images::ImageDesc desc = reader.Desc();
    // Each band is one run of the module over band frames, in place: the
    // module's rectangle is the band, so runs on several threads at once
    // make the same image as one run over all of it.
    if (progress != nullptr) progress->AddRows(desc.height);
    BandEffect effect = [&](images::RowBand& band) {
        const int top = std::max(band.first, area.top), bottom = std::min(band.first + band.count - 1, area.bottom);
        if (top > bottom) {  // a band outside the region goes through as it is
            if (progress != nullptr) progress->Advance(band.count);
            return true;
        }
        kelfrm::BandFrame frame(desc.width, desc.height, desc.dataType, band.first, band.count, band.rows);
        RunContext context{progress, job.stopAtRow, 0, top};
        int result =
            RunEffectOnRect(module, params, frame, frame, WorkRect{area.left, top, area.right, bottom}, &context);
        if (progress != nullptr && result) progress->Advance(band.count - context.lastPosition);
        if (result && whites != nullptr) CountWhites(band, desc, area, top, bottom, whites);
        return result != 0;
    };
    PipelineShape shape;
    shape.threads = job.threads;
    shape.bandRows = job.bandRows;
    PipelineOutcome run = RunPipeline(reader, writer, effect, shape);
    outcome->source = Larger(outcome->source, kelfrm::FrameMemory{0, run.peakBytes});
    outcome->destination = Larger(outcome->destination, kelfrm::FrameMemory{0, run.peakBytes});

    const bool stopped =
        StopRequested() || (job.stopAtRow >= 0 && job.stopAtRow < desc.height && run.failedStage == BandStage::Effect);
    if (stopped) return kExitStopped;
    if (run.failedStage == BandStage::Read) {
        *error = run.problem ? run.problem.text : std::string("read failed");
        return ExitFor(run.problem ? run.problem.fault : images::Fault::Unreadable);
    }
    if (run.failedStage == BandStage::Effect) return kExitModule;
    if (run.failedStage == BandStage::Write) {
        const images::Problem& why = run.problem ? run.problem : writer.Error();
        *error = why ? why.text : std::string("write failed");
        return kExitWriteFailed;
    }
    return kExitOk;
}

// The report of a page run with 'params': the channels --auto chose, or
// those of the parameter string, with the share of 255s counted in 'whites'.
PageReport PageReportFor(const ApplyJob& job, int page, const images::ImageDesc& desc, const PixelRect& area,
                         const std::string& params, const std::vector<ChannelReport>* chosen,
                         const WhiteCounts* whites) {
    PageReport report;
    report.file = job.input;
    report.page = page;
    report.dataType = desc.dataType;
    report.width = desc.width;
    report.height = desc.height;
    if (job.autoLevels) report.method = job.method;
    report.channels = chosen != nullptr ? *chosen : ChannelsForParams(desc.dataType, params);
    report.params = params;
    if (whites != nullptr) {
        const double pixels = static_cast<double>(area.right - area.left + 1) * (area.bottom - area.top + 1);
        for (std::size_t i = 0; i < report.channels.size(); ++i) {
            const int byte = desc.dataType == FRM_DATATYPE_RGB ? 2 - static_cast<int>(i) : static_cast<int>(i);
            report.channels[i].share = static_cast<double>((*whites)[byte].load()) / pixels;
        }
    }
    return report;
}

ApplyOutcome ApplyFileOrThrow(const EffectModule& module, const ApplyJob& job, ProgressBar* progress) {
    ApplyOutcome outcome;
    outcome.params = job.params;
    const std::string shownIn = Quoted(job.input);
    const std::string shownOut = job.output == "-" ? std::string("standard output") : "'" + job.output + "'";
    auto fail = [&](int code, std::string text) {
        outcome.exitCode = code;
        outcome.error = std::move(text);
        return outcome;
    };

    // Where the input comes from.
    TempFile bufferedInput;
    std::string inputPath = job.input;
    if (job.input == "-") {
        std::string error;
        if (!BufferInput(stdin, &bufferedInput, &error))
            return fail(kExitUnreadable, "cannot read standard input: " + error);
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
    if (job.output != "-" && job.input != "-" && fs::equivalent(job.input, job.output, ec))
        return fail(kExitUsage, "refusing to write " + shownOut + " over its own input");
    OutputFile output;
    std::string error;
    if (int code = output.Open(job.output, &error)) return fail(code, "cannot write " + shownOut + ": " + error);

    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = OpenInput(inputPath, job.toGrey, &problem);
    if (!reader) return fail(ExitFor(problem.fault), "cannot read " + shownIn + ": " + problem.text);

    // Which pages: every one, or the one --page picks.
    // A page before the one picked that cannot be read fails as unreadable.
    const int pages = reader->Pages();
    for (int page = 1; page < std::min(job.page, pages + 1); ++page)
        if (!reader->NextPage() && reader->Error())
            return fail(ExitFor(reader->Error().fault), "cannot read " + shownIn + ": " + reader->Error().text);
    if (job.page > pages)
        return fail(kExitUsage, "cannot read " + shownIn + ": it has " + std::to_string(pages) +
                                    (pages == 1 ? " page" : " pages") + ", so there is no page " +
                                    std::to_string(job.page));
    const int first = job.page > 0 ? job.page : 1, last = job.page > 0 ? job.page : pages;
    const images::ImageDesc desc = reader->Desc();
    // Level options name channels: each page they go to must have them;
    // --to-grey takes RGB (and grey) pages.
    auto unfitOptions = [&](FRMDATATYPE dataType, int page) {
        const std::string where = pages > 1 ? " (page " + std::to_string(page) + ")" : std::string();
        if (job.toGrey && dataType == FRM_DATATYPE_CMYK)
            return "--to-grey does not fit " + shownIn + where + ", a CMYK image: it takes RGB images";
        const std::vector<std::string> unfit = UnfitLevelOptions(job.levelOptions, dataType);
        if (unfit.empty()) return std::string();
        std::string options;
        for (std::size_t i = 0; i < unfit.size(); ++i)
            options += (i == 0 ? "" : i + 1 == unfit.size() ? " and " : ", ") + unfit[i];
        if (job.toGrey)
            return options + (unfit.size() == 1 ? " does" : " do") + " not fit " + shownIn + where +
                   ", which --to-grey makes a grey image: give --grey or --level";
        return options + (unfit.size() == 1 ? " does" : " do") + " not fit " + shownIn + where +
               (dataType == FRM_DATATYPE_RGB ? ", an " : ", a ") + images::DataTypeName(dataType) + " image";
    };
    if (std::string unfit = unfitOptions(desc.dataType, first); !unfit.empty()) return fail(kExitUsage, unfit);
    if (!job.mask.empty() && last > first)
        return fail(kExitUsage, "--mask is one image, and " + shownIn + " has " + std::to_string(pages) +
                                    " pages; pick one with --page N");

    // What the module works on: the region's part of each page, else all of it.
    auto areaOf = [&](const images::ImageDesc& page, int number, PixelRect* area) {
        *area = job.region ? ClipRegion(*job.region, page.width, page.height)
                           : PixelRect{0, 0, page.width - 1, page.height - 1};
        if (!area->Empty()) return std::string();
        const std::string where = pages > 1 ? " (page " + std::to_string(number) + ")" : std::string();
        return "the region lies outside " + shownIn + where + " (" + std::to_string(page.width) + "x" +
               std::to_string(page.height) + ")";
    };
    PixelRect area;
    if (std::string outside = areaOf(desc, first, &area); !outside.empty()) return fail(kExitUsage, outside);
    std::unique_ptr<images::ImageReader> mask;
    if (!job.mask.empty()) {
        int code = kExitOk;
        mask = OpenMask(job.mask, desc.width, desc.height, &code, &error);
        if (!mask) return fail(code, error);
    }

    // The output's type: --format, else the output's extension, else the
    // input's type. The name that chose it may promise a narrower kind.
    std::string named = job.formatName;
    if (named.empty() && !job.format && job.output != "-") named = ExtensionOf(job.output);
    const images::Format* byName = images::FormatForName(named);
    const images::FileType type = job.format ? *job.format : byName != nullptr ? byName->type : desc.type;
    const images::Format& format = images::FindFormat(type);
    if (byName == nullptr) named.clear();
    if (last > first && !format.writesPages)
        return fail(kExitUnsupported, "cannot write " + shownOut + ": " + format.name + " holds one page and " +
                                          shownIn + " has " + std::to_string(pages) + "; pick one with --page N");

    // --auto chooses each page's levels from that page alone (its region,
    // its mask), read through a reader of its own.
    std::vector<std::string> pageParams;
    std::vector<std::vector<ChannelReport>> pageChannels;
    if (job.autoLevels) {
        std::unique_ptr<images::ImageReader> look = OpenInput(inputPath, job.toGrey, &problem);
        if (!look) return fail(ExitFor(problem.fault), "cannot read " + shownIn + ": " + problem.text);
        for (int page = 1; page < first; ++page)
            if (!look->NextPage())
                return fail(ExitFor(look->Error().fault), "cannot read " + shownIn + ": " + look->Error().text);
        for (int page = first; page <= last; ++page) {
            if (page > first && !look->NextPage())
                return fail(ExitFor(look->Error().fault), "cannot read " + shownIn + ": " + look->Error().text);
            PixelRect lookArea;
            if (std::string outside = areaOf(look->Desc(), page, &lookArea); !outside.empty())
                return fail(kExitUsage, outside);
            std::unique_ptr<images::ImageReader> lookMask;
            if (!job.mask.empty()) {
                int code = kExitOk;
                lookMask = OpenMask(job.mask, desc.width, desc.height, &code, &error);
                if (!lookMask) return fail(code, error);
            }
            AutoLevels chosen;
            if (int code = ChooseLevels(*look, lookArea, lookMask.get(), job.method, shownIn, &chosen, &error))
                return fail(code, error);
            pageParams.push_back(chosen.params);
            pageChannels.push_back(chosen.channels);
            outcome.params = chosen.params;
            outcome.autoReport = chosen.report;
            if (last > 1) outcome.autoPages.push_back({page, chosen.report, chosen.params});
        }
    }

    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    images::ImageDesc written = job.eightBit ? images::AtMost8Bits(desc) : desc;
    written.compressionLevel = job.compressionLevel;
    written.quality = job.quality;
    if (!images::TypeCanHold(type, written, &problem) || !images::NameHolds(format, named, written, &problem))
        return fail(ExitFor(problem.fault), "cannot write " + shownOut + ": " + problem.text);
    written = images::DescForName(type, named, written);
    // A bilevel page thresholded holds only 0 and 255, but blended with a
    // mask it holds the values in between: it is written as 8-bit grey.
    if (mask) written.tiffBilevel = false;
    std::FILE* stream = nullptr;
    if (int code = output.Stream(format.seeks, &stream, &error))
        return fail(code, "cannot write " + shownOut + ": " + error);
    std::unique_ptr<images::ImageWriter> writer = images::CreateImageOn(
        stream, job.output == "-" ? std::string("standard output") : job.output, type, written, &extras, &problem);
    if (!writer) return fail(ExitFor(problem.fault), "cannot write " + shownOut + ": " + problem.text);
    // What is kept of the input is taken from the input itself, read once
    // more a row at a time beside the run: under a mask for the blend, and
    // outside a region wherever samples are deeper than the rows carry.
    const bool keepsDeep = job.region && !job.toGrey && !job.eightBit && (desc.bitsPerSample > 8 || last > first);
    if (mask || keepsDeep) {
        std::unique_ptr<images::ImageReader> again = OpenInput(inputPath, job.toGrey, &problem);
        if (!again) return fail(ExitFor(problem.fault), "cannot read " + shownIn + ": " + problem.text);
        for (int page = 1; page < first; ++page)
            if (!again->NextPage())
                return fail(ExitFor(again->Error().fault), "cannot read " + shownIn + ": " + again->Error().text);
        writer = KeepingWriter(std::move(writer), std::move(again), std::move(mask), job.region);
    }

    for (int page = first; page <= last; ++page) {
        if (page > first) {
            if (!reader->NextPage())
                return fail(ExitFor(reader->Error().fault), "cannot read " + shownIn + ": " + reader->Error().text);
            if (std::string unfit = unfitOptions(reader->Desc().dataType, page); !unfit.empty())
                return fail(kExitUsage, unfit);
            if (std::string outside = areaOf(reader->Desc(), page, &area); !outside.empty())
                return fail(kExitUsage, outside);
            images::ImageDesc next = job.eightBit ? images::AtMost8Bits(reader->Desc()) : reader->Desc();
            next.compressionLevel = job.compressionLevel;
            next.quality = job.quality;
            if (!images::TypeCanHold(type, next, &problem) || !images::NameHolds(format, named, next, &problem))
                return fail(ExitFor(problem.fault),
                            "cannot write " + shownOut + ": page " + std::to_string(page) + ": " + problem.text);
            if (!writer->NextPage(images::DescForName(type, named, next)))
                return fail(ExitFor(writer->Error().fault), "cannot write " + shownOut + ": " + writer->Error().text);
        }
        const std::string& params = pageParams.empty() ? outcome.params : pageParams[page - first];
        WhiteCounts whites{};
        const int code = RunPage(module, params, *reader, *writer, area, job, progress,
                                 job.countShares ? &whites : nullptr, &outcome, &error);
        const std::string where = last > 1 ? " (page " + std::to_string(page) + ")" : std::string();
        if (code == kExitStopped) return fail(code, "stopped; " + shownOut + " was not written");
        if (code == kExitModule) return fail(code, "the module failed on " + shownIn + where);
        if (code == kExitWriteFailed) return fail(code, "cannot write " + shownOut + ": " + error);
        if (code != kExitOk) return fail(code, "cannot read " + shownIn + where + ": " + error);
        outcome.reports.push_back(PageReportFor(job, page, reader->Desc(), area, params,
                                                pageChannels.empty() ? nullptr : &pageChannels[page - first],
                                                job.countShares ? &whites : nullptr));
    }
    if (!writer->Finish())
        return fail(kExitWriteFailed, "cannot write " + shownOut + ": " +
                                          (writer->Error() ? writer->Error().text : std::string("write failed")));
    writer.reset();

    if (int code = output.Complete(&error)) return fail(code, "cannot write " + shownOut + ": " + error);
    if (format.lossy) outcome.note = LossyNote(format, written);
    return outcome;
}

}  // namespace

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
