/*
 * Starts the fxhost program as a child process and turns its wait status into an exit code. One
 * path builds a shell command and reads both output streams back from temporary files. The other
 * spawns the program directly, so that the memory figure belongs to it and not to a shell.
 */
#include "tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_images.h"

extern "C" char** environ;

namespace hosttest {

namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string BinDir() {
    const char* dir = std::getenv("FX_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

ToolRun Fxhost(const std::vector<std::string>& args, const std::string& env, const std::string& input) {
    static int serial = 0;
    auto base = std::filesystem::temp_directory_path() /
                ("fxhost-run-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    const std::string outPath = base.string() + ".out", errPath = base.string() + ".err";
    // The env text stays unquoted, or the shell would not read it as assignments.
    std::string command = env + " " + Quote(BinDir() + "/fxhost");
    for (const std::string& arg : args) command += ' ' + Quote(arg);
    command += " >" + Quote(outPath) + " 2>" + Quote(errPath) + " <" + Quote(input.empty() ? "/dev/null" : input);
    int status = std::system(command.c_str());
    ToolRun run;
    // Death by a signal becomes 128 plus its number, as shells report it: signal 11 gives 139.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

ToolPeak FxhostPeak(const std::vector<std::string>& args) {
    ToolPeak peak;
    const std::string program = BinDir() + "/fxhost";
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // The list must end in null; its pointers borrow from program and args, which outlive the
    // spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return peak;
    int status = 0;
    struct rusage usage = {};
    // wait4 reports this one child's usage, so earlier runs cannot raise the peak.
    if (wait4(pid, &status, 0, &usage) != pid) return peak;
    peak.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    peak.maxRssKb = usage.ru_maxrss;
    return peak;
}

}  // namespace hosttest
