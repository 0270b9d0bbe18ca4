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
#include "exif_block.h"
#include "band_pipeline.h"
#include "kelfrm40/band_frame.h"
#include "formats.h"
#include "grey_reader.h"
#include "host_records.h"
#include "mask_blend.h"
#include "output_file.h"
#include "region.h"
#include "stop_request.h"
#include "streams.h"
#include "two_level.h"

namespace fs = std::filesystem;

namespace fxhost {

namespace {

std::string Quoted(const std::string& path) { return "'" + (path == "-" ? std::string("standard input") : path) + "'"; }

// The name --compression takes for 'compression'.
const char* CompressionOption(images::Compression compression) {
    switch (compression) {
    case images::Compression::None: return "none";
    case images::Compression::Lzw: return "lzw";
    case images::Compression::Deflate: return "deflate";
    case images::Compression::PackBits: return "packbits";
    case images::Compression::Group3: return "g3";
    case images::Compression::Group4: return "g4";
    case images::Compression::Automatic: break;
    }
    return "";
}

// The extension of 'path' without its dot, or "".
std::string ExtensionOf(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// The line that says a lossy output changes the result, naming the lossless
// types this build writes that hold the image.
// A format lossless by default but lossy at a --quality (WebP) says so.
std::string LossyNote(const images::Format& format, const images::ImageDesc& desc) {
    if (!format.lossy)
        return std::string(format.name) +
               " at --quality changes the result's 0 and 255 values; without --quality it "
               "keeps them exact";
    const std::string lossless = images::LosslessFormatsFor(desc);
    return std::string(format.name) + " changes the result's 0 and 255 values" +
           (lossless.empty() ? std::string() : "; write " + lossless + " to keep them exact");
}

// What of 'm' a file of 'format' cannot hold and so leaves out, in words
// ("EXIF, the text entry 'Software'"); "" when it keeps everything. Text
// and descriptive fields travel as each other where one has a place for
// the other (metadata.h), and JPEG keeps the text entry of its comments.
std::string LeftOut(const images::Metadata& m, const images::Format& format) {
    const unsigned holds = format.metadata;
    std::vector<std::string> out;
    // A WebP's resolution comes from its EXIF block, which a target holding EXIF keeps.
    images::ExifSummary exif;
    const bool inExif =
        !m.exif.empty() && images::ReadExifSummary(m.exif.data(), m.exif.size(), &exif) && exif.resolution.has_value();
    if (m.resolution && !(holds & images::kResolution) && !(inExif && (holds & images::kExif)))
        out.push_back("the resolution");
    if (!m.icc.empty() && !(holds & images::kIccProfile)) out.push_back("the ICC profile");
    // A target with descriptive tags keeps EXIF's camera and author text in them.
    if (!m.exif.empty() && !(holds & images::kExif))
        out.push_back((holds & images::kDescriptiveTags) ? "EXIF (exposure, GPS)" : "EXIF (camera, exposure, GPS)");
    if (!m.xmp.empty() && !(holds & images::kXmp)) out.push_back("XMP");
    // JPEG keeps comments, and the descriptive fields its EXIF block has tags for.
    const bool jpeg = &format == &images::FindFormat("jpeg");
    for (const images::TextEntry& e : m.text) {
        const bool kept = (holds & images::kTextChunks) || (jpeg && e.keyword == "Comment") ||
                          ((holds & images::kDescriptiveTags) && images::DescriptiveForKeyword(e.keyword));
        if (!kept) out.push_back("the text entry '" + e.keyword.substr(0, 40) + "'");
    }
    for (const images::DescriptiveField& f : images::kDescriptiveFields) {
        const bool kept = (holds & images::kDescriptiveTags) || ((holds & images::kTextChunks) && f.pngKeyword) ||
                          (jpeg && images::ExifHoldsDescriptive(f.field));
        if (!m.Get(f.field).empty() && !kept) out.push_back(f.name);
    }
    std::string list;
    for (std::size_t i = 0; i < out.size(); ++i) list += (i == 0 ? "" : i + 1 == out.size() ? " and " : ", ") + out[i];
    return list;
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
// the area's 255s there too. 0, or an exit code with the reason in 'error'
// and 'writing' set when the writer gave it.
int RunPage(const EffectModule& module, const std::string& params, images::ImageReader& reader,
            images::ImageWriter& writer, const PixelRect& area, const ApplyJob& job, ProgressBar* progress,
            WhiteCounts* whites, ApplyOutcome* outcome, std::string* error, bool* writing) {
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
        *writing = true;
        // A row the file cannot hold (grey levels in a black-and-white
        // file) is an output that cannot hold the image, not a full disk.
        return why.fault == images::Fault::Unsupported ? kExitUnsupported : kExitWriteFailed;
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
    if (job.options.autoLevels) report.method = job.options.method;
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

// One file's run, step by step, in the order the checks reach the user:
// the input's bytes, the output, the pages, whether the options fit them,
// the region and the mask, the output's type, the levels of --auto, the
// writer, each page, the output's completion. Each step returns false once
// the run has failed, the outcome then holding the exit code and the line.
class FileRun {
public:
    FileRun(const EffectModule& module, const ApplyJob& job, ProgressBar* progress)
        : module_(module), job_(job), o_(job.options), progress_(progress), shownIn_(Quoted(job.input)),
          shownOut_(job.output == "-" ? std::string("standard output") : "'" + job.output + "'") {
        outcome_.params = job.params;
    }

    ApplyOutcome Run() {
        if (PlaceInput() && OpenOutput() && OpenReader() && CheckOptionsFit() && OpenSelection() && ChooseType() &&
            ChooseAutoLevels() && OpenWriter() && RunPages() && Complete() &&
            (format_->lossy || (format_->takesQuality && o_.quality >= 0)))
            outcome_.note = LossyNote(*format_, written_);
        if (outcome_.exitCode == kExitOk && desc_.metadata)
            if (std::string lost = LeftOut(*desc_.metadata, *format_); !lost.empty())
                outcome_.leftOut =
                    shownOut_ + " leaves out what " + format_->name + " cannot hold of " + shownIn_ + ": " + lost;
        return outcome_;
    }

private:
    bool Fail(int code, std::string text) {
        outcome_.exitCode = code;
        outcome_.error = std::move(text);
        return false;
    }
    bool CannotRead(const images::Problem& problem) {
        return Fail(ExitFor(problem.fault), "cannot read " + shownIn_ + ": " + problem.text);
    }
    bool CannotWrite(const images::Problem& problem) {
        return Fail(ExitFor(problem.fault), "cannot write " + shownOut_ + ": " + problem.text);
    }
    // Steps 'reader' from page 1 to page 'to'.
    bool SkipTo(images::ImageReader& reader, int to) {
        for (int page = 1; page < to; ++page)
            if (!reader.NextPage()) return CannotRead(reader.Error());
        return true;
    }
    std::string PageNote(int page) const { return pages_ > 1 ? " (page " + std::to_string(page) + ")" : ""; }

    // Standard input, and a file that can be read only once (a pipe), are
    // copied to a temporary file first: the run reads its input more than once.
    bool PlaceInput() {
        inputPath_ = job_.input;
        std::string error;
        if (job_.input == "-") {
            if (!fxhost::BufferInput(stdin, &bufferedInput_, &error))
                return Fail(kExitUnreadable, "cannot read standard input: " + error);
            inputPath_ = bufferedInput_.path;
        } else if (ReadableOnlyOnce(job_.input)) {
            std::FILE* in = std::fopen(job_.input.c_str(), "rb");
            if (in == nullptr) return Fail(kExitUnreadable, "cannot read " + shownIn_ + ": " + std::strerror(errno));
            bool copied = fxhost::BufferInput(in, &bufferedInput_, &error);
            std::fclose(in);
            if (!copied) return Fail(kExitUnreadable, "cannot read " + shownIn_ + ": " + error);
            inputPath_ = bufferedInput_.path;
        }
        return true;
    }

    // Where the output goes: never the input itself.
    bool OpenOutput() {
        std::error_code ec;
        if (job_.output != "-" && job_.input != "-" && fs::equivalent(job_.input, job_.output, ec))
            return Fail(kExitUsage, "refusing to write " + shownOut_ + " over its own input");
        std::string error;
        if (int code = output_.Open(job_.output, &error)) return Fail(code, "cannot write " + shownOut_ + ": " + error);
        return true;
    }

    // The input at its first page to run: every one, or the one --page picks.
    bool OpenReader() {
        images::Problem problem;
        reader_ = OpenInput(inputPath_, o_.toGrey, &problem);
        if (!reader_) return CannotRead(problem);
        pages_ = reader_->Pages();
        // A page before the one picked that cannot be read fails as unreadable.
        for (int page = 1; page < std::min(o_.page, pages_ + 1); ++page)
            if (!reader_->NextPage() && reader_->Error()) return CannotRead(reader_->Error());
        if (o_.page > pages_)
            return Fail(kExitUsage, "cannot read " + shownIn_ + ": it has " + std::to_string(pages_) +
                                        (pages_ == 1 ? " page" : " pages") + ", so there is no page " +
                                        std::to_string(o_.page));
        first_ = o_.page > 0 ? o_.page : 1;
        last_ = o_.page > 0 ? o_.page : pages_;
        desc_ = reader_->Desc();
        return true;
    }

    // Level options name channels: each page they go to must have them;
    // --to-grey takes RGB (and grey) pages. Empty when the options fit.
    std::string UnfitOptions(FRMDATATYPE dataType, int page) const {
        if (o_.toGrey && dataType == FRM_DATATYPE_CMYK)
            return "--to-grey does not fit " + shownIn_ + PageNote(page) + ", a CMYK image: it takes RGB images";
        const std::vector<std::string> unfit = UnfitLevelOptions(o_.levels, dataType);
        if (unfit.empty()) return std::string();
        std::string options;
        for (std::size_t i = 0; i < unfit.size(); ++i)
            options += (i == 0 ? "" : i + 1 == unfit.size() ? " and " : ", ") + unfit[i];
        if (o_.toGrey)
            return options + (unfit.size() == 1 ? " does" : " do") + " not fit " + shownIn_ + PageNote(page) +
                   ", which --to-grey makes a grey image: give --grey or --level";
        return options + (unfit.size() == 1 ? " does" : " do") + " not fit " + shownIn_ + PageNote(page) +
               (dataType == FRM_DATATYPE_RGB ? ", an " : ", a ") + images::DataTypeName(dataType) + " image";
    }

    bool CheckOptionsFit() {
        if (std::string unfit = UnfitOptions(desc_.dataType, first_); !unfit.empty()) return Fail(kExitUsage, unfit);
        if (!o_.mask.empty() && last_ > first_)
            return Fail(kExitUsage, "--mask is one image, and " + shownIn_ + " has " + std::to_string(pages_) +
                                        " pages; pick one with --page N");
        return true;
    }

    // What the module works on: the region's part of page 'number', else all of it.
    bool AreaOf(const images::ImageDesc& page, int number, PixelRect* area) {
        *area =
            region_ ? ClipRegion(*region_, page.width, page.height) : PixelRect{0, 0, page.width - 1, page.height - 1};
        if (!area->Empty()) return true;
        return Fail(kExitUsage, "the region lies outside " + shownIn_ + PageNote(number) + " (" +
                                    std::to_string(page.width) + "x" + std::to_string(page.height) + ")");
    }

    // The --mask image for the first page, grey and of its size.
    bool OpenMaskFor(std::unique_ptr<images::ImageReader>* mask) {
        int code = kExitOk;
        std::string error;
        *mask = OpenMask(o_.mask, desc_.width, desc_.height, &code, &error);
        return *mask ? true : Fail(code, error);
    }

    // The region and the mask the module's work is limited to.
    bool OpenSelection() {
        if (!o_.region.empty()) {
            std::string error;
            region_.emplace();
            if (!ParseRegion(o_.region, &*region_, &error)) return Fail(kExitUsage, error);
        }
        if (!AreaOf(desc_, first_, &area_)) return false;
        return o_.mask.empty() || OpenMaskFor(&mask_);
    }

    // The output's type: --format, else the output's extension, else the
    // input's type. The name that chose it may promise a narrower kind.
    bool ChooseType() {
        named_ = o_.format;
        if (named_.empty() && job_.output != "-") named_ = ExtensionOf(job_.output);
        const images::Format* byName = images::FormatForName(named_);
        format_ = byName != nullptr ? byName : desc_.format;
        if (byName == nullptr) named_.clear();
        // An option that would do nothing with this output is a usage error
        // naming what it applies to: nothing is silently ignored.
        const images::Format* byExtension =
            job_.output == "-" ? nullptr : images::FormatForName(ExtensionOf(job_.output));
        if (!o_.format.empty() && byName != nullptr && byExtension != nullptr && byExtension != byName)
            return Fail(kExitUsage, "--format " + o_.format + " writes " + byName->name + ", but the name " +
                                        shownOut_ + " says " + byExtension->name + "; give one of them");
        if (o_.quality >= 0 && !format_->takesQuality)
            return Fail(kExitUsage, "--quality does nothing for " + shownOut_ + ", a " + format_->name +
                                        " file: it applies to " + images::FormatsTakingQuality() + " outputs");
        if (o_.compressionLevel >= 0 && !format_->takesCompressionLevel)
            return Fail(kExitUsage, "--compression-level does nothing for " + shownOut_ + ", a " + format_->name +
                                        " file: it applies to " + images::FormatsTakingCompressionLevel() + " outputs");
        if (o_.compression != images::Compression::Automatic && format_ != images::FormatForName("tiff"))
            return Fail(kExitUsage, "--compression does nothing for " + shownOut_ + ", a " + format_->name +
                                        " file: it applies to TIFF outputs");
        // TIFF has a level for Deflate alone.
        if (o_.compressionLevel >= 0 && o_.compression != images::Compression::Automatic &&
            o_.compression != images::Compression::Deflate)
            return Fail(kExitUsage, std::string("--compression-level does nothing with --compression ") +
                                        CompressionOption(o_.compression) + ": it applies to deflate");
        // A type that is never written says so before any count of pages:
        // --page N would not help it.
        if (last_ > first_ && format_->Writable() && !format_->writesPages)
            return Fail(kExitUnsupported, "cannot write " + shownOut_ + ": " + format_->name + " holds one page and " +
                                              shownIn_ + " has " + std::to_string(pages_) + "; pick one with --page N");
        return true;
    }

    // --auto chooses each page's levels from that page alone (its region,
    // its mask), read through a reader of its own.
    bool ChooseAutoLevels() {
        if (!o_.autoLevels) return true;
        images::Problem problem;
        std::unique_ptr<images::ImageReader> look = OpenInput(inputPath_, o_.toGrey, &problem);
        if (!look) return CannotRead(problem);
        if (!SkipTo(*look, first_)) return false;
        for (int page = first_; page <= last_; ++page) {
            if (page > first_ && !look->NextPage()) return CannotRead(look->Error());
            PixelRect lookArea;
            if (!AreaOf(look->Desc(), page, &lookArea)) return false;
            std::unique_ptr<images::ImageReader> lookMask;
            if (!o_.mask.empty() && !OpenMaskFor(&lookMask)) return false;
            AutoLevels chosen;
            std::string error;
            if (int code = ChooseLevels(*look, lookArea, lookMask.get(), o_.method, shownIn_, &chosen, &error))
                return Fail(code, error);
            pageParams_.push_back(chosen.params);
            pageChannels_.push_back(chosen.channels);
            outcome_.params = chosen.params;
            outcome_.autoReport = chosen.report;
            if (last_ > 1) outcome_.autoPages.push_back({page, chosen.report, chosen.params});
        }
        return true;
    }

    // How page 'number', described by 'page', is written: its kind, at most
    // 8 bits with --depth 8, the compression and quality asked for, as the
    // type and the name can hold it; two-level when its result is
    // (two_level.h). False when they cannot hold it, or a fax coding asked
    // for cannot hold its result.
    bool WrittenDesc(const images::ImageDesc& page, int number, images::ImageDesc* written,
                     images::Problem* problem) const {
        *written = o_.depth == 8 ? images::AtMost8Bits(page) : page;
        written->compressionLevel = o_.compressionLevel;
        written->quality = o_.quality;
        if (!images::CanWrite(*format_, *written, problem) || !images::NameHolds(*format_, named_, *written, problem))
            return false;
        *written = images::DescForName(*format_, named_, *written);
        ResultShape shape;
        shape.params = pageParams_.empty() ? outcome_.params : pageParams_[number - first_];
        shape.wholePage =
            area_.left == 0 && area_.top == 0 && area_.right == page.width - 1 && area_.bottom == page.height - 1;
        shape.masked = !o_.mask.empty();
        shape.eightBitAsked = o_.depth == 8;
        const std::string notTwoLevel = NotTwoLevel(*written, shape);
        written->twoLevel = notTwoLevel.empty();
        written->compact = o_.compact;
        written->compression = o_.compression;
        if (!FaxCompression(o_.compression) || (notTwoLevel.empty() && written->dataType == FRM_DATATYPE_GREY))
            return true;
        problem->Set(images::Fault::Unsupported,
                     std::string("--compression ") + CompressionOption(o_.compression) +
                         " holds two-level grey pages only, and " +
                         (pages_ > 1 ? "page " + std::to_string(number) : std::string("the image")) +
                         " is not: " + (notTwoLevel.empty() ? std::string("it is RGB") : notTwoLevel));
        return false;
    }

    bool OpenWriter() {
        reader_->CarryExtras(&extras_);
        images::Problem problem;
        if (!WrittenDesc(desc_, first_, &written_, &problem)) return CannotWrite(problem);
        // A bilevel page thresholded holds only 0 and 255, but blended with a
        // mask it holds the values in between: it is written as 8-bit grey.
        if (mask_) written_ = images::WithGreyLevels(written_);
        std::FILE* stream = nullptr;
        std::string error;
        if (int code = output_.Stream(format_->seeks, &stream, &error))
            return Fail(code, "cannot write " + shownOut_ + ": " + error);
        writer_ = images::CreateImageOn(stream, job_.output == "-" ? std::string("standard output") : job_.output,
                                        *format_, written_, &extras_, &problem);
        if (!writer_) return CannotWrite(problem);
        // What is kept of the input is taken from the input itself, read once
        // more a row at a time beside the run: under a mask for the blend, and
        // outside a region wherever samples are deeper than the rows carry.
        const bool keepsDeep = region_ && !o_.toGrey && o_.depth != 8 && (desc_.bitsPerSample > 8 || last_ > first_);
        if (!mask_ && !keepsDeep) return true;
        std::unique_ptr<images::ImageReader> again = OpenInput(inputPath_, o_.toGrey, &problem);
        if (!again) return CannotRead(problem);
        if (!SkipTo(*again, first_)) return false;
        writer_ = KeepingWriter(std::move(writer_), std::move(again), std::move(mask_), region_);
        return true;
    }

    // The next page of a run over several: the reader and the writer moved
    // on, the options and the region checked against it.
    bool NextPage(int page) {
        if (!reader_->NextPage()) return CannotRead(reader_->Error());
        if (std::string unfit = UnfitOptions(reader_->Desc().dataType, page); !unfit.empty())
            return Fail(kExitUsage, unfit);
        if (!AreaOf(reader_->Desc(), page, &area_)) return false;
        images::ImageDesc next;
        images::Problem problem;
        if (!WrittenDesc(reader_->Desc(), page, &next, &problem))
            return Fail(ExitFor(problem.fault),
                        "cannot write " + shownOut_ + ": page " + std::to_string(page) + ": " + problem.text);
        if (!writer_->NextPage(next)) return CannotWrite(writer_->Error());
        return true;
    }

    bool RunPages() {
        for (int page = first_; page <= last_; ++page) {
            if (page > first_ && !NextPage(page)) return false;
            const std::string& params = pageParams_.empty() ? outcome_.params : pageParams_[page - first_];
            std::string error;
            bool writing = false;
            WhiteCounts whites{};
            WhiteCounts* counted = o_.countShares ? &whites : nullptr;
            const int code = RunPage(module_, params, *reader_, *writer_, area_, job_, progress_, counted, &outcome_,
                                     &error, &writing);
            const std::string where = last_ > 1 ? " (page " + std::to_string(page) + ")" : std::string();
            if (code == kExitStopped) return Fail(code, "stopped; " + shownOut_ + " was not written");
            if (code == kExitModule) return Fail(code, "the module failed on " + shownIn_ + where);
            if (writing) return Fail(code, "cannot write " + shownOut_ + ": " + error);
            if (code != kExitOk) return Fail(code, "cannot read " + shownIn_ + where + ": " + error);
            outcome_.reports.push_back(PageReportFor(job_, page, reader_->Desc(), area_, params,
                                                     pageChannels_.empty() ? nullptr : &pageChannels_[page - first_],
                                                     counted));
        }
        return true;
    }

    // The last page written, then the output put in its place.
    bool Complete() {
        if (!writer_->Finish())
            return Fail(kExitWriteFailed, "cannot write " + shownOut_ + ": " +
                                              (writer_->Error() ? writer_->Error().text : std::string("write failed")));
        writer_.reset();
        std::string error;
        if (int code = output_.Complete(&error)) return Fail(code, "cannot write " + shownOut_ + ": " + error);
        return true;
    }

    const EffectModule& module_;
    const ApplyJob& job_;
    const RunOptions& o_;
    ProgressBar* progress_;
    const std::string shownIn_, shownOut_;
    ApplyOutcome outcome_;

    TempFile bufferedInput_;
    std::string inputPath_;  // the input, or its buffered copy
    OutputFile output_;
    std::unique_ptr<images::ImageReader> reader_;
    int pages_ = 0, first_ = 1, last_ = 1;  // the pages of the input, and those to run
    images::ImageDesc desc_;                // the first page to run
    std::optional<Region> region_;
    PixelRect area_;
    std::unique_ptr<images::ImageReader> mask_;
    std::string named_;  // the name that chose the output's type, or ""
    const images::Format* format_ = nullptr;
    std::vector<std::string> pageParams_;  // --auto: each page's
    std::vector<std::vector<ChannelReport>> pageChannels_;
    images::ImageDesc written_;  // the first page as written
    images::ExtraRows extras_;   // what the reader carries to the writer, which keeps it
    std::unique_ptr<images::ImageWriter> writer_;
};

}  // namespace

ApplyOutcome ApplyFile(const EffectModule& module, const ApplyJob& job, ProgressBar* progress) {
    try {
        return FileRun(module, job, progress).Run();
    } catch (const std::bad_alloc&) {
        // A row of an absurdly wide image: the temporary files are gone already.
        ApplyOutcome outcome;
        outcome.exitCode = kExitUnsupported;
        outcome.error = "cannot read " + Quoted(job.input) + ": the image is too large for memory";
        return outcome;
    }
}

}  // namespace fxhost
