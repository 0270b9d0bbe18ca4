// Where fxhost apply writes: devices, FIFOs, sockets and terminals are
// written in place; symbolic links are followed and their target replaced;
// a replaced file keeps its mode and owner. Every target is made by the test
// in a scratch folder (device nodes only when running as root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hosttest::Fxhost;
using hosttest::ToolRun;

// A grey input larger than a pipe's buffer, so that a FIFO's reader must
// read while the tool writes.
std::string WriteInput(const hosttest::Scratch& scratch) {
    const std::string path = scratch.Path("in.pgm");
    EXPECT_TRUE(hosttest::WritePnm(path, hosttest::Pattern(300, 300, 1)));
    return path;
}

// What the tool writes for 'in' as 'format' into a regular file.
std::string Reference(const hosttest::Scratch& scratch, const std::string& in, const std::string& format) {
    const std::string path = scratch.Path("reference." + format);
    ToolRun run = Fxhost({"apply", in, "-o", path});
    EXPECT_EQ(run.code, 0) << run.err;
    std::string bytes = hosttest::ReadBytes(path);
    fs::remove(path);
    return bytes;
}

void ExpectOneComplaint(const std::string& err, const std::string& reason) {
    EXPECT_EQ(err.rfind("fxhost: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(reason), std::string::npos) << err;
}

// Reads 'fd' to its end (or, for a terminal, until it reports an error once
// the other side closed).
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[1 << 14];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// Starts fxhost with 'args', standard output on 'out', standard error into
// the file 'err'. With 'controlling', 'out' is a terminal that becomes the
// controlling terminal (/dev/tty) of a session of fxhost's own, and its
// standard input too. Returns its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int out, const std::string& err, bool controlling = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (controlling) posix_spawn_file_actions_adddup2(&actions, out, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string tool = controlling ? std::string("/usr/bin/setsid") : hosttest::BinDir() + "/fxhost";
    std::vector<std::string> all{tool};
    if (controlling) all.insert(all.end(), {"--ctty", "--wait", hosttest::BinDir() + "/fxhost"});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool IsCharacterDevice(const std::string& path, dev_t device) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

// A device that takes everything and one that is always full: nodes made in
// the scratch folder as root, the system's own otherwise (which a user
// cannot replace, so a fault here cannot harm them).
TEST(HostOutput, ADeviceIsWrittenInPlace) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    std::string null = "/dev/null", full = "/dev/full";
    if (geteuid() == 0) {
        null = scratch.Path("null");
        full = scratch.Path("full");
        ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    }
    const std::string tmp = scratch.Path("tmp");
    fs::create_directory(tmp);
    const std::string env = "TMPDIR='" + tmp + "'";
    for (const char* format : {"pnm", "png", "jpeg", "tiff"}) {
        SCOPED_TRACE(format);
        ToolRun ok = Fxhost({"apply", in, "-o", null, "--format", format}, env);
        EXPECT_EQ(ok.code, 0) << ok.err;
        EXPECT_TRUE(IsCharacterDevice(null, makedev(1, 3))) << "still the device";
        ToolRun failed = Fxhost({"apply", in, "-o", full, "--format", format}, env);
        EXPECT_EQ(failed.code, 5) << failed.err;
        ExpectOneComplaint(failed.err, "cannot write '" + full + "': No space left on device");
        EXPECT_TRUE(IsCharacterDevice(full, makedev(1, 7))) << "still the device";
        EXPECT_TRUE(fs::is_empty(tmp)) << "no temporary file left";
    }
    if (geteuid() == 0) {
        EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"full", "in.pgm", "null", "tmp"}));
    }
}

// A FIFO's reader, another process, gets the whole image as the tool writes
// it; TIFF, which seeks, comes whole once it is complete.
TEST(HostOutput, AFifoIsStreamedToItsReader) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    for (const char* format : {"pgm", "png", "tif"}) {
        SCOPED_TRACE(format);
        const std::string fifo = scratch.Path("fifo"), got = scratch.Path("got");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::string reader = "cat '" + fifo + "' > '" + got + "'";
        pid_t cat = -1;
        const char* argv[] = {"sh", "-c", reader.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&cat, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        ToolRun run = Fxhost({"apply", in, "-o", fifo, "--format", format});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Wait(cat), 0);
        EXPECT_EQ(hosttest::ReadBytes(got), Reference(scratch, in, format));
        EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo) << "still the FIFO";
        fs::remove(fifo);
        fs::remove(got);
    }
}

// A socket: one bound in the scratch folder and connected to by name, and
// standard output as a socket named through /proc/self/fd/1.
TEST(HostOutput, ASocketIsWrittenInPlace) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    const std::string expected = Reference(scratch, in, "png");

    const std::string path = scratch.Path("socket");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(listen(listener, 1), 0);
    std::string received;
    std::thread server([&] {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        received = ReadAll(connection);
        close(connection);
    });
    ToolRun run = Fxhost({"apply", in, "-o", path, "--format", "png"});
    EXPECT_EQ(run.code, 0) << run.err;
    if (run.code != 0) shutdown(listener, SHUT_RDWR);
    server.join();
    close(listener);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::socket);

    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    pid_t pid = Spawn({"apply", in, "-o", "/proc/self/fd/1", "--format", "png"}, ends[1], scratch.Path("err"));
    ASSERT_GT(pid, 0);
    close(ends[1]);
    std::string streamed = ReadAll(ends[0]);
    close(ends[0]);
    EXPECT_EQ(Wait(pid), 0) << hosttest::ReadBytes(scratch.Path("err"));
    EXPECT_EQ(streamed, expected);
}

// A terminal is refused in one line with nothing written, however it is
// named: "-o -", the names of the standard output, and the device itself.
TEST(HostOutput, ATerminalIsRefusedHoweverNamed) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    for (const char* output : {"-", "/proc/self/fd/1", "/dev/stdout", "/dev/fd/1", "device", "/dev/tty"}) {
        SCOPED_TRACE(output);
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        termios raw{};
        ASSERT_EQ(tcgetattr(terminal, &raw), 0);
        cfmakeraw(&raw);  // bytes through unchanged
        ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
        const std::string named = std::string(output) == "device" ? std::string(ptsname(master)) : output;
        pid_t pid = Spawn({"apply", in, "-o", named}, terminal, scratch.Path("err"), named == "/dev/tty");
        ASSERT_GT(pid, 0);
        close(terminal);
        std::string shown = ReadAll(master);  // ends when the tool's side is closed
        EXPECT_EQ(Wait(pid), 1);
        close(master);
        EXPECT_EQ(shown, "");
        ExpectOneComplaint(hosttest::ReadBytes(scratch.Path("err")), "terminal");
    }
}

// A link is followed through every link in a chain and its final target
// replaced; the links stay. A dangling link gets its target made, a loop is
// refused with the system's reason, and a folder is not written over.
TEST(HostOutput, ASymbolicLinkIsFollowedAndItsTargetReplaced) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    const std::string expected = Reference(scratch, in, "pgm");
    fs::create_directory(scratch.Path("real"));
    const std::string target = scratch.Path("real/target.pgm");
    hosttest::WriteBytes(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink("real/target.pgm", scratch.Path("first.pgm"));
    fs::create_symlink(scratch.Path("first.pgm"), scratch.Path("second.pgm"));
    ToolRun run = Fxhost({"apply", in, "-o", scratch.Path("second.pgm")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(hosttest::ReadBytes(target), expected);
    EXPECT_EQ(fs::read_symlink(scratch.Path("first.pgm")), "real/target.pgm");
    EXPECT_EQ(fs::read_symlink(scratch.Path("second.pgm")), scratch.Path("first.pgm"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(std::vector<std::string>(1, "target.pgm"), [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(scratch.Path("real"))) names.push_back(e.path().filename());
        return names;
    }()) << "no temporary file beside the target";

    fs::create_symlink("real/new.pgm", scratch.Path("dangling.pgm"));
    run = Fxhost({"apply", in, "-o", scratch.Path("dangling.pgm")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(hosttest::ReadBytes(scratch.Path("real/new.pgm")), expected);
    EXPECT_TRUE(fs::is_symlink(scratch.Path("dangling.pgm")));

    fs::create_symlink("real/odd:[name].pgm", scratch.Path("colon.pgm"));  // a name, not a descriptor
    run = Fxhost({"apply", in, "-o", scratch.Path("colon.pgm")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(hosttest::ReadBytes(scratch.Path("real/odd:[name].pgm")), expected);
    EXPECT_TRUE(fs::is_symlink(scratch.Path("colon.pgm")));

    fs::create_symlink("loop.pgm", scratch.Path("loop.pgm"));
    run = Fxhost({"apply", in, "-o", scratch.Path("loop.pgm")});
    EXPECT_EQ(run.code, 5);
    ExpectOneComplaint(run.err, std::strerror(ELOOP));

    run = Fxhost({"apply", in, "-o", scratch.Path("real")});
    EXPECT_EQ(run.code, 5);
    ExpectOneComplaint(run.err, "folder");
    EXPECT_TRUE(fs::is_directory(scratch.Path("real")));
}

// Permission bits (set-ID bits included) survive the replacement; as root
// the owner and group do too.
TEST(HostOutput, AReplacedFileKeepsItsModeAndOwner) {
    hosttest::Scratch scratch;
    const std::string in = WriteInput(scratch);
    const bool root = geteuid() == 0;
    struct Case {
        mode_t mode;
        uid_t owner;
        gid_t group;
    } cases[] = {{0600, getuid(), getgid()},
                 {0604, getuid(), getgid()},
                 {02755, getuid(), getgid()},
                 {06750, root ? 4321u : getuid(), root ? 4322u : getgid()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        const std::string out = scratch.Path("out.pgm");
        hosttest::WriteBytes(out, "old");
        ASSERT_EQ(chown(out.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
        ToolRun run = Fxhost({"apply", in, "-o", out});
        ASSERT_EQ(run.code, 0) << run.err;
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_NE(hosttest::ReadBytes(out), "old");
    }
}

}  // namespace
