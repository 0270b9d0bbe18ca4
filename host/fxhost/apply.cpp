// The run phase, driven as a host editor drives it: records, frames,
// FXBeginEffect, FXApplyEffect, FXEndEffect.
#include "apply.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "levels.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace fxhost {

namespace {

// What the progress callback needs to know about the run on its thread:
// the callback has no argument of its own to carry it.
struct RunContext {
    ProgressBar* progress;
    int stopAtRow;
    int lastPosition;
};
thread_local RunContext* currentRun = nullptr;

int32_t FX_CALL OnProgress(int32_t position, int32_t /*total*/, int32_t /*flag*/) {
    RunContext* run = currentRun;
    if (StopRequested()) return 1;
    if (run == nullptr) return 0;
    if (run->stopAtRow >= 0 && position >= run->stopAtRow) return 1;
    if (run->progress != nullptr && position > run->lastPosition) run->progress->Advance(position - run->lastPosition);
    run->lastPosition = position;
    return 0;
}

std::string Quoted(const std::string& path) { return "'" + (path == "-" ? std::string("standard input") : path) + "'"; }

// A file that is removed when this goes out of scope, unless kept.
struct TempFile {
    std::string path;
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// Creates an empty, new temporary file in 'folder' whose name starts with
// 'stem'. False (errno set) when it cannot be created.
bool MakeTempFile(const std::string& folder, const std::string& stem, TempFile* temp) {
#ifdef _WIN32
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/." + stem + "-" + std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".tmp";
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, 0666);
        if (fd >= 0) {
            _close(fd);
            temp->path = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
#else
    std::string name = folder + "/." + stem + "-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; the output gets the usual mode.
    static const mode_t mask = [] { mode_t m = umask(0); umask(m); return m; }();
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp->path = name;
    return true;
#endif
}

std::string FolderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// Copies the stream 'in' (standard input, or a pipe given by name) into
// 'temp'; false with the reason in 'error' when it cannot.
bool CopyInput(std::FILE* in, TempFile* temp, std::string* error) {
    std::error_code ec;
    fs::path system = fs::temp_directory_path(ec);
    const std::string folder = ec || system.empty() ? std::string(".") : system.string();
    if (!MakeTempFile(folder, "fxhost-input", temp)) {
        *error = std::string("cannot buffer it: ") + std::strerror(errno);
        return false;
    }
#ifdef _WIN32
    _setmode(_fileno(in), _O_BINARY);
#endif
    std::FILE* out = std::fopen(temp->path.c_str(), "wb");
    if (out == nullptr) {
        *error = std::string("cannot buffer it: ") + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, out) != n) ok = false;
    if (std::ferror(in)) ok = false;
    if (std::fclose(out) != 0) ok = false;
    if (!ok) *error = std::string("cannot buffer it: ") + std::strerror(errno);
    return ok;
}

// Whether 'path' can be read only once from its start (a named pipe, a
// terminal): images are read by their content, which needs a second look,
// so such an input is buffered as standard input is.
bool ReadableOnlyOnce(const std::string& path) {
    std::error_code ec;
    fs::file_type type = fs::status(path, ec).type();
    return !ec && (type == fs::file_type::fifo || type == fs::file_type::character);
}

bool CopyToStandardOutput(const std::string& path) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, stdout) != n) ok = false;
    std::fclose(in);
    return std::fflush(stdout) == 0 && ok;
}

const char* ChannelName(int dataType, int level) {
    static const char* const rgb[] = {"red", "green", "blue", "black"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    if (dataType == 0) return "grey";
    return dataType == 4 ? cmyk[level] : rgb[level];
}

// The frame byte that feeds each level: RGB rows are stored blue, green, red.
int ByteForLevel(int dataType, int level) { return dataType == 3 ? 2 - level : level; }

// First pass for --auto: a histogram per channel, Otsu's cut-off, the
// nearest level. False with 'outcome' filled when the image cannot be read.
bool ChooseLevels(const std::string& path, const std::string& shown, ApplyOutcome* outcome) {
    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &problem);
    if (!reader) {
        outcome->exitCode = ExitFor(problem.fault);
        outcome->error = "cannot read " + shown + ": " + problem.text;
        return false;
    }
    const images::ImageDesc& desc = reader->Desc();
    const int samples = images::ColourSamples(desc.dataType);
    std::vector<std::array<uint64_t, 256>> histograms(samples);
    for (auto& h : histograms) h.fill(0);
    std::vector<unsigned char> row(static_cast<std::size_t>(desc.width) * samples);
    for (int y = 0; y < desc.height; ++y) {
        if (!reader->ReadRow(row.data())) {
            outcome->exitCode = ExitFor(reader->Error().fault);
            outcome->error = "cannot read " + shown + ": " + reader->Error().text;
            return false;
        }
        for (std::size_t i = 0; i < row.size(); ++i) ++histograms[i % samples][row[i]];
    }
    Levels levels;
    levels.locked = 0;
    std::string report;
    const int used = desc.dataType == 0 ? 1 : samples;
    for (int level = 0; level < used; ++level) {
        std::optional<int> cut = OtsuCutOff(histograms[ByteForLevel(desc.dataType, level)]);
        levels.level[level] = cut ? LevelForCutOff(*cut) : 50;
        if (!report.empty()) report += ", ";
        report += std::string(ChannelName(desc.dataType, level)) + " " + std::to_string(levels.level[level]);
        report += cut ? " (cut-off " + std::to_string(CutOffForLevel(levels.level[level])) + ")" : " (one value only)";
    }
    if (used == 1) {
        levels.level.fill(levels.level[0]);
        levels.locked = 1;
    }
    outcome->params = FormatParams(levels);
    outcome->autoReport = report;
    return true;
}

// Drives the module over the two frames. Returns the module's result.
int RunEffect(const EffectModule& module, const std::string& params, kelfrm::Frame& source,
              kelfrm::Frame& destination, RunContext* context) {
    EffectRecord record{};
    record.progressProc = OnProgress;
    record.progressRange = nullptr;
    FrameSetTypeInfo(&record.typeInfo, source.Type(), nullptr);
    record.srcFrame = &source;
    record.dstFrame = &destination;
    record.dataType = source.Type();
    record.workRect = WorkRect{0, 0, source.Width() - 1, source.Height() - 1};
    record.privateData = nullptr;
    currentRun = context;
    int result = 0;
    if (module.beginEffect(&record, params.c_str())) result = module.applyEffect(&record);
    module.endEffect(&record);
    currentRun = nullptr;
    return result;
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

ApplyOutcome ApplyFileOrThrow(const EffectModule& module, const ApplyJob& job, ProgressBar* progress) {
    ApplyOutcome outcome;
    outcome.params = job.params;
    const std::string shownIn = Quoted(job.input);
    const std::string shownOut = job.output == "-" ? std::string("'standard output'") : "'" + job.output + "'";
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
        if (!CopyInput(stdin, &bufferedInput, &error)) return fail(kExitUnreadable, "cannot read standard input: " + error);
        inputPath = bufferedInput.path;
    } else if (ReadableOnlyOnce(job.input)) {
        std::string error;
        std::FILE* in = std::fopen(job.input.c_str(), "rb");
        if (in == nullptr) return fail(kExitUnreadable, "cannot read " + shownIn + ": " + std::strerror(errno));
        bool copied = CopyInput(in, &bufferedInput, &error);
        std::fclose(in);
        if (!copied) return fail(kExitUnreadable, "cannot read " + shownIn + ": " + error);
        inputPath = bufferedInput.path;
    }

    // Where the output goes: never the input itself, never a missing folder.
    std::string outputFolder;
    if (job.output != "-") {
        std::error_code ec;
        if (job.input != "-" && fs::equivalent(job.input, job.output, ec))
            return fail(kExitUsage, "refusing to write " + shownOut + " over its own input");
        outputFolder = FolderOf(job.output);
        if (!fs::is_directory(outputFolder, ec))
            return fail(kExitWriteFailed, "cannot write " + shownOut + ": folder '" + outputFolder + "' does not exist");
    }

    if (job.autoLevels && !ChooseLevels(inputPath, shownIn, &outcome)) return outcome;

    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(inputPath, &problem);
    if (!reader) return fail(ExitFor(problem.fault), "cannot read " + shownIn + ": " + problem.text);
    const images::ImageDesc desc = reader->Desc();

    images::FileType type = desc.type;
    if (job.format) type = *job.format;
    else if (job.output != "-") type = images::TypeFromExtension(job.output).value_or(desc.type);

    TempFile temp;
    std::error_code ec;
    std::string tempFolder = job.output == "-" ? fs::temp_directory_path(ec).string() : outputFolder;
    if (tempFolder.empty()) tempFolder = ".";
    bool made = MakeTempFile(tempFolder, job.output == "-" ? std::string("fxhost-output") : NameOf(job.output), &temp);
    if (!made) return fail(kExitWriteFailed, "cannot write " + shownOut + ": " + std::strerror(errno));

    images::ExtraRows extras;
    reader->CarryExtras(&extras);
    std::unique_ptr<images::ImageWriter> writer = images::CreateImage(temp.path, type, desc, &extras, &problem);
    if (!writer) return fail(ExitFor(problem.fault), "cannot write " + shownOut + ": " + problem.text);

    const FRMDATATYPE dataType = static_cast<FRMDATATYPE>(desc.dataType);
    kelfrm::SourceFileFrame source(*reader, desc.width, desc.height, dataType);
    kelfrm::DestinationFileFrame destination(*writer, desc.width, desc.height, dataType);
    if (progress != nullptr) progress->AddRows(desc.height);
    RunContext context{progress, job.stopAtRow, 0};
    int result = RunEffect(module, outcome.params, source, destination, &context);
    bool stopped = StopRequested() || (job.stopAtRow >= 0 && job.stopAtRow < desc.height && !result);
    if (progress != nullptr && !stopped) progress->Advance(desc.height - context.lastPosition);
    bool closed = destination.Close();
    outcome.source = source.Memory();
    outcome.destination = destination.Memory();

    if (stopped) return fail(kExitStopped, "stopped; " + shownOut + " was not written");
    if (source.Failed() || reader->Error())
        return fail(ExitFor(reader->Error() ? reader->Error().fault : images::Fault::Unreadable),
                    "cannot read " + shownIn + ": " + (reader->Error() ? reader->Error().text : std::string("read failed")));
    if (!result) return fail(kExitModule, "the module failed on " + shownIn);
    if (!closed || !writer->Finish())
        return fail(kExitWriteFailed, "cannot write " + shownOut + ": " +
                                          (writer->Error() ? writer->Error().text : std::string("write failed")));
    writer.reset();

    if (job.output == "-") {
        if (!CopyToStandardOutput(temp.path)) return fail(kExitWriteFailed, "cannot write standard output");
        return outcome;
    }
    fs::rename(temp.path, job.output, ec);
    if (ec) return fail(kExitWriteFailed, "cannot write " + shownOut + ": " + ec.message());
    temp.path.clear();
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
