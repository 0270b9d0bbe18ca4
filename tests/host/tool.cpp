#include "tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_images.h"

namespace hosttest {

namespace {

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
    auto base = std::filesystem::temp_directory_path() / ("fxhost-run-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    const std::string outPath = base.string() + ".out", errPath = base.string() + ".err";
    std::string command = env + " " + Quote(BinDir() + "/fxhost");
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >" + Quote(outPath) + " 2>" + Quote(errPath) + " <" + Quote(input.empty() ? "/dev/null" : input);
    int status = std::system(command.c_str());
    ToolRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace hosttest
