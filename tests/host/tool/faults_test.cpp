// fxhost under faults from outside: a disk that fills up (a file-size limit,
// ulimit -f), an output that cannot take a byte (/dev/full), an input cut
// short, and a signal while the input is still arriving. Each ends with a
// clear error and a non-zero exit, writes no output, leaves no temporary
// file beside the output or in the temporary folder, and never touches the
// input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <zlib.h>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

extern char** environ;

namespace {

using hosttest::Fxhost;
using hosttest::ToolRun;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// A grey image of noise whose PNM file is about 40 KB; its thresholded
// result stays far above a few KB in every format.
std::string WriteLargeInput(const hosttest::Scratch& scratch) {
    const std::string path = scratch.Path("in.pgm");
    hosttest::Picture noise = hosttest::Pattern(200, 200, 1);
    unsigned state = 12345;
    for (uint8_t& v : noise.samples) {
        state = state * 1103515245u + 12345u;
        v = static_cast<uint8_t>(state >> 16);
    }
    EXPECT_TRUE(hosttest::WritePnm(path, noise));
    return path;
}

void ExpectOneComplaint(const ToolRun& run, const std::string& reason) {
    EXPECT_EQ(run.err.rfind("fxhost: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
}

TEST(HostFaults, AFullDiskFailsTheRunAndLeavesNothing) {
    // The output is at least 5 KB and the limit 2 KB (4 blocks of 512 bytes). With SIGXFSZ ignored
    // the write fails with EFBIG; with the signal at its default the tool
    // must not be killed by it half way either.
    for (const char* shell : {"trap '' XFSZ; ulimit -f 4;", "ulimit -f 4;"}) {
        SCOPED_TRACE(shell);
        hosttest::Scratch scratch;
        const std::string in = WriteLargeInput(scratch);
        const std::string before = hosttest::ReadBytes(in);
        for (const char* name : {"out.pgm", "out.png", "out.tif"}) {
            ToolRun run = Fxhost({"apply", in, "-o", scratch.Path(name)}, shell);
            EXPECT_EQ(run.code, 5) << name << ": " << run.err;
            ExpectOneComplaint(run, "cannot write");
            EXPECT_EQ(scratch.Files(), std::vector<std::string>{"in.pgm"}) << name << ": nothing beside the input";
        }
        EXPECT_EQ(hosttest::ReadBytes(in), before) << "the input is untouched";
    }
}

TEST(HostFaults, AnOutputThatTakesNoBytesFails) {
    hosttest::Scratch scratch;
    const std::string in = WriteLargeInput(scratch);
    const std::string command = "TMPDIR=" + Quote(scratch.Dir()) + " " + Quote(hosttest::BinDir() + "/fxhost") +
                                " apply " + Quote(in) + " -o - >/dev/full 2>" + Quote(scratch.Path("err"));
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_NE(hosttest::ReadBytes(scratch.Path("err")).find("cannot write standard output"), std::string::npos);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"err", "in.pgm"})) << "no temporary file is left";
}

TEST(HostFaults, AReaderThatGoesAwayFailsTheWriteAndLeavesNothing) {
    // The pipe's reader exits at once; the output (1 MB) cannot fit the pipe.
    hosttest::Scratch scratch;
    hosttest::Picture noise = hosttest::Pattern(1000, 1000, 1);
    unsigned state = 99;
    for (uint8_t& v : noise.samples) {
        state = state * 1103515245u + 12345u;
        v = static_cast<uint8_t>(state >> 16);
    }
    const std::string in = scratch.Path("in.pgm"), tmp = scratch.Path("tmp");
    ASSERT_TRUE(hosttest::WritePnm(in, noise));
    std::filesystem::create_directory(tmp);
    const std::string command = "{ TMPDIR=" + Quote(tmp) + " " + Quote(hosttest::BinDir() + "/fxhost") + " apply " +
                                Quote(in) + " -o - 2>" + Quote(scratch.Path("err")) + "; echo $? >" +
                                Quote(scratch.Path("code")) + "; } | true";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(hosttest::ReadBytes(scratch.Path("code")), "5\n") << "not killed by SIGPIPE";
    EXPECT_NE(hosttest::ReadBytes(scratch.Path("err")).find("cannot write standard output"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "no temporary output left behind";
}

TEST(HostFaults, AnInputCutShortIsRefused) {
    hosttest::Scratch scratch;
    const std::string whole = hosttest::ReadBytes(WriteLargeInput(scratch));
    const std::string cut = scratch.Path("cut.pgm");
    for (size_t keep : {whole.size() / 2, whole.size() - 1}) {
        hosttest::WriteBytes(cut, whole.substr(0, keep));
        for (bool piped : {false, true}) {
            SCOPED_TRACE(testing::Message() << keep << " bytes" << (piped ? " through standard input" : ""));
            ToolRun run =
                piped ? Fxhost({"apply", "-", "-o", scratch.Path("out.pgm")}, "TMPDIR=" + Quote(scratch.Dir()), cut)
                      : Fxhost({"apply", cut, "-o", scratch.Path("out.pgm")});
            EXPECT_EQ(run.code, 2) << run.err;
            ExpectOneComplaint(run, "cannot read");
            EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"cut.pgm", "in.pgm"}));
        }
    }
}

// A file of several pages cut anywhere is refused naming the first page
// that cannot be read, with nothing written, whichever pages go out: never
// the pages before the cut with exit 0. Six TIFF pages, each its own IFD
// after its strips, cut inside each page, between a page's data and its
// directory, and one byte short; and an animated GIF and WebP cut in half.
TEST(HostFaults, AMultiPageFileCutShortNamesThePageAndWritesNothing) {
    hosttest::Scratch scratch;
    std::vector<hosttest::RawTiff> pages(6);
    for (size_t i = 0; i < pages.size(); ++i) {
        hosttest::RawTiff& page = pages[i];
        page.width = 40, page.height = 30, page.samples = 3, page.photometric = 2;
        page.rowsPerStrip = 5;
        page.data.assign(40 * 30 * 3, static_cast<uint8_t>(40 * i));
    }
    const std::string tiff = scratch.Path("pages.tif");
    ASSERT_TRUE(hosttest::WriteRawTiff(tiff, pages));
    const std::string whole = hosttest::ReadBytes(tiff);
    ToolRun intact = Fxhost({"apply", tiff, "-o", scratch.Path("whole.tif")});
    ASSERT_EQ(intact.code, 0) << intact.err;
    std::filesystem::remove(scratch.Path("whole.tif"));
    // Before the first directory nothing says the file has pages at all.
    uint32_t firstDirectory = 0;
    std::memcpy(&firstDirectory, whole.data() + 4, 4);
    std::vector<size_t> cuts;
    for (int tenth = 1; tenth < 10; ++tenth) cuts.push_back(whole.size() * tenth / 10);
    cuts.push_back(whole.size() - 1);
    for (size_t keep : cuts) {
        SCOPED_TRACE(testing::Message() << "TIFF cut to " << keep << " of " << whole.size() << " bytes");
        const std::string cut = scratch.Path("cut.tif");
        hosttest::WriteBytes(cut, whole.substr(0, keep));
        for (const char* output : {"out.tif", "out.png"}) {
            std::vector<std::string> args{"apply", cut, "-o", scratch.Path(output)};
            if (std::string(output) == "out.png") args.insert(args.end(), {"--page", "6"});
            ToolRun run = Fxhost(args);
            EXPECT_EQ(run.code, 2) << output << ": " << run.err;
            ExpectOneComplaint(run, keep > firstDirectory ? "page " : "cannot read");
            EXPECT_FALSE(std::filesystem::exists(scratch.Path(output)));
        }
    }
    // The animations: frames of 16 x 16, cut in half.
    std::vector<hosttest::Picture> frames(4, hosttest::Pattern(16, 16, 3));
    for (size_t i = 0; i < frames.size(); ++i)
        for (uint8_t& v : frames[i].samples) v = static_cast<uint8_t>(v + 60 * i);
    ASSERT_TRUE(hosttest::WriteAnimatedWebP(scratch.Path("anim.webp"), frames));
    hosttest::GifAnimation gif;
    gif.screenWidth = gif.screenHeight = 16;
    gif.colours = {0, 0, 0, 255, 255, 255};
    for (int i = 0; i < 4; ++i)
        gif.frames.push_back({0, 0, 16, 16, 1, -1, false, {}, std::vector<uint8_t>(256, static_cast<uint8_t>(i % 2))});
    ASSERT_TRUE(hosttest::WriteGifAnimation(scratch.Path("anim.gif"), gif));
    for (const char* name : {"anim.webp", "anim.gif"}) {
        SCOPED_TRACE(name);
        const std::string bytes = hosttest::ReadBytes(scratch.Path(name));
        const std::string cut = scratch.Path(std::string("cut-") + name);
        hosttest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
        ToolRun run = Fxhost({"apply", cut, "-o", scratch.Path("out.tif")});
        EXPECT_EQ(run.code, 2) << run.err;
        ExpectOneComplaint(run, "cannot read");
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.tif")));
    }
}

// Width and height have one rule everywhere: an image wider than 1000000
// pixels is refused by every reader in the same words, and an output type
// whose files cannot hold the image's size is refused before a byte is
// written, both with exit 3. Tall images stream into every type that holds them.
TEST(HostFaults, ImagesTooLargeForATypeAreRefusedAlikeBeforeAnythingIsWritten) {
    hosttest::Scratch scratch;
    const int tall = 1100000, wide = 1000001;
    hosttest::WriteBytes(scratch.Path("tall.pgm"),
                         "P5\n1 " + std::to_string(tall) + "\n255\n" + std::string(tall, '\x80'));
    hosttest::WriteBytes(scratch.Path("wide.pgm"),
                         "P5\n" + std::to_string(wide) + " 1\n255\n" + std::string(wide, '\x80'));
    // A valid PNG of one row that libpng's own writer will not make: its
    // chunks put together here.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const char* name, const std::string& data) {
        const std::string body = std::string(name, 4) + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    const std::string raw = std::string(1, '\0') + std::string(wide, '\x80');  // filter None, then the row
    std::string packed(compressBound(raw.size()), '\0');
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                       raw.size()),
              Z_OK);
    packed.resize(packedSize);
    hosttest::WriteBytes(scratch.Path("wide.png"),
                         "\x89PNG\r\n\x1a\n" + chunk("IHDR", be32(wide) + be32(1) + std::string("\x08\0\0\0\0", 5)) +
                             chunk("IDAT", packed) + chunk("IEND", ""));
    hosttest::RawTiff tiff{wide, 1, 1, 8, 1};
    tiff.data.assign(wide, 0x80);
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("wide.tif"), {tiff}));
    const char* const tooWide = "cannot read '*': images wider than 1000000 pixels are not handled";
    const struct {
        const char* input;
        const char* output;
        int code;
        const char* message;  // '*' stands for the input's path
    } cases[] = {
        {"wide.pgm", "out.tif", 3, tooWide},
        {"wide.png", "out.tif", 3, tooWide},
        {"wide.tif", "out.png", 3, tooWide},
        {"tall.pgm", "out.jpg", 3, "JPEG files hold images of at most 65500 x 65500 pixels, not 1 x 1100000"},
        {"tall.pgm", "out.webp", 3, "WebP files hold images of at most 16383 x 16383 pixels, not 1 x 1100000"},
        {"tall.pgm", "out.png", 0, ""},
        {"tall.pgm", "out.tif", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " to " + c.output);
        const std::string in = scratch.Path(c.input), out = scratch.Path(c.output);
        ToolRun run = Fxhost({"apply", in, "-o", out});
        EXPECT_EQ(run.code, c.code) << run.err;
        if (c.code == 0) {
            ToolRun info = Fxhost({"info", out});
            EXPECT_NE(info.out.find("size: 1 x 1100000"), std::string::npos) << info.out << info.err;
            std::filesystem::remove(out);
            continue;
        }
        std::string message = c.message;
        if (const size_t star = message.find('*'); star != std::string::npos) message.replace(star, 1, in);
        ExpectOneComplaint(run, message);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(HostFaults, AFolderGivenAsInputIsRefusedForWhatItIs) {
    hosttest::Scratch scratch;
    std::filesystem::create_directory(scratch.Path("photos"));
    ToolRun run = Fxhost({"apply", scratch.Path("photos"), "-o", scratch.Path("out.pgm")});
    EXPECT_EQ(run.code, 2);
    ExpectOneComplaint(run, std::strerror(EISDIR));
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"photos"});
}

TEST(HostFaults, ANamedPipeIsReadWholeOrRefusedWhenCut) {
    // A pipe can be read only once, from its start: the tool must still
    // recognise the image and read it, also twice over with --auto.
    hosttest::Scratch scratch;
    const std::string in = WriteLargeInput(scratch), pipe = scratch.Path("pipe.pgm"), tmp = scratch.Path("tmp");
    const std::string whole = hosttest::ReadBytes(in);
    hosttest::WriteBytes(scratch.Path("cut.pgm"), whole.substr(0, whole.size() / 2));
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (bool autoLevels : {false, true}) {
        SCOPED_TRACE(autoLevels ? "--auto" : "--level 40");
        std::vector<std::string> options =
            autoLevels ? std::vector<std::string>{"--auto"} : std::vector<std::string>{"--level", "40"};
        std::vector<std::string> fromFile{"apply", in, "-o", scratch.Path("a.pgm")};
        std::vector<std::string> fromPipe{"apply", pipe, "-o", scratch.Path("b.pgm")};
        fromFile.insert(fromFile.end(), options.begin(), options.end());
        fromPipe.insert(fromPipe.end(), options.begin(), options.end());
        ASSERT_EQ(Fxhost(fromFile).code, 0);
        const std::string feed =
            "TMPDIR=" + Quote(tmp) + "; export TMPDIR; cat " + Quote(in) + " >" + Quote(pipe) + " &";
        ToolRun run = Fxhost(fromPipe, feed);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(hosttest::ReadBytes(scratch.Path("b.pgm")) == hosttest::ReadBytes(scratch.Path("a.pgm")))
            << "the same output as from the file";
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the buffered input is removed";
    }
    const std::string cutFeed =
        "TMPDIR=" + Quote(tmp) + "; export TMPDIR; cat " + Quote(scratch.Path("cut.pgm")) + " >" + Quote(pipe) + " &";
    ToolRun cut = Fxhost({"apply", pipe, "-o", scratch.Path("c.pgm")}, cutFeed);
    EXPECT_EQ(cut.code, 2) << cut.err;
    ExpectOneComplaint(cut, "cannot read");
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("c.pgm")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// fxhost with standard input from a pipe whose other end is returned in
// 'writer', its temporary folder 'tmp', standard output and error to files.
pid_t SpawnReadingPipe(int* writer, const std::string& tmp, const std::vector<std::string>& args,
                       const std::string& out, const std::string& err) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env{"TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string tool = hosttest::BinDir() + "/fxhost";
    std::vector<std::string> all{tool};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (failed) {
        close(ends[1]);
        return -1;
    }
    *writer = ends[1];
    return pid;
}

bool FolderHoldsFile(const std::string& folder) {
    return std::filesystem::directory_iterator(folder) != std::filesystem::directory_iterator();
}

TEST(HostFaults, ASignalWhileTheInputArrivesStopsTheRunCleanly) {
    const std::string whole = [] {
        hosttest::Scratch scratch;
        return hosttest::ReadBytes(WriteLargeInput(scratch));
    }();
    const struct {
        int signal;
        const char* named;  // how the message names it
    } signals[] = {{SIGINT, "stopped by Ctrl-C;"}, {SIGTERM, "stopped by SIGTERM"}, {SIGHUP, "stopped by SIGHUP"}};
    for (const auto& [signal, named] : signals) {
        SCOPED_TRACE(named);
        hosttest::Scratch scratch;
        const std::string tmp = scratch.Path("tmp"), out = scratch.Path("out.pgm");
        std::filesystem::create_directory(tmp);
        int writer = -1;
        pid_t pid =
            SpawnReadingPipe(&writer, tmp, {"apply", "-", "-o", out}, scratch.Path("stdout"), scratch.Path("stderr"));
        ASSERT_GT(pid, 0);
        const size_t half = whole.size() / 2;
        ASSERT_EQ(write(writer, whole.data(), half), static_cast<ssize_t>(half));
        // The tool is reading standard input into its temporary folder.
        for (int wait = 0; wait < 1000 && !FolderHoldsFile(tmp); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(FolderHoldsFile(tmp)) << "the tool never started buffering its input";
        kill(pid, signal);
        // The rest may or may not be taken; either way the run must not go ahead.
        std::signal(SIGPIPE, SIG_IGN);
        (void)!write(writer, whole.data() + half, whole.size() - half);
        close(writer);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 4);
        const std::string err = hosttest::ReadBytes(scratch.Path("stderr"));
        EXPECT_NE(err.find(named), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(out)) << "no output";
        EXPECT_FALSE(FolderHoldsFile(tmp)) << "no buffered input left behind";
        EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"stderr", "stdout", "tmp"}));
    }
}

}  // namespace
