// fxhost preview on a real X display: the test starts Xvfb, runs the tool
// as a user would, finds its window with xdotool, presses keys in it and
// checks what was written; then it stops the display again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using namespace hosttest;

// An Xvfb server on a free display number, killed when this goes away.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int number = 90 + getpid() % 400; number < 1000 && pid_ <= 0; number += 7) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            name_ = ':' + std::to_string(number);
            pid_ = fork();
            if (pid_ == 0) {
                execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                       (char*)nullptr);
                _exit(127);
            }
            // Ready once the server answers a client.
            for (int i = 0; i < 100; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (Run("xdotool getdisplaygeometry >/dev/null 2>&1") == 0) return;
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // that number was taken: try another
            }
            Stop();
        }
    }
    ~VirtualDisplay() { Stop(); }
    bool Ready() const { return pid_ > 0; }
    // Runs a shell command on this display; its exit status.
    int Run(const std::string& command) const {
        int status = std::system(("DISPLAY=" + name_ + " " + command).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Name() const { return name_; }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string name_;
    pid_t pid_ = -1;
};

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

TEST(PreviewDisplay, TheWindowAppearsTakesKeysAndWritesTheOutput) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh installs them)";
    VirtualDisplay display;
    ASSERT_TRUE(display.Ready()) << "Xvfb did not start";
    Scratch scratch;
    const std::string input = scratch.Path("photo.png");
    ASSERT_TRUE(WritePng(input, Pattern(120, 80, 3)));

    // The tool in the background; its output and exit code land in files.
    // (In the sanitizer builds the system's GL and X libraries keep memory
    // at exit; the tool's leaks are not what this test is about.)
    const std::string out = scratch.Path("stdout"), code = scratch.Path("code");
    const std::string command = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 '" + BinDir() +
                                "/fxhost' preview '" + input + "' --params '0 30 60 90 50' >'" + out + "' 2>'" +
                                scratch.Path("stderr") + "'; echo $? >'" + code + "'";
    ASSERT_EQ(display.Run("sh -c \"" + command + "\" &"), 0);
    // The window, by its title, once it shows.
    ASSERT_EQ(display.Run("xdotool search --sync --onlyvisible --name 'fxhost preview - ' >/dev/null"), 0);
    // No window manager runs, so the keyboard follows the pointer: put it
    // on the window's image and click there (the view takes the focus),
    // hold Space a moment (the original shows), then apply.
    ASSERT_EQ(display.Run("xdotool search --name 'fxhost preview - ' mousemove --window %1 --sync 600 300 click 1"), 0);
    ASSERT_EQ(display.Run("xdotool keydown space sleep 0.2 keyup space key Return"), 0);
    for (int i = 0; i < 200 && !std::filesystem::exists(code); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(code)) << "the tool did not finish";
    EXPECT_EQ(ReadBytes(code), "0\n") << ReadBytes(scratch.Path("stderr"));
    std::string params = ReadBytes(out);
    ASSERT_FALSE(params.empty());
    params.pop_back();
    const std::string written = scratch.Path("photo-threshold.png");
    ASSERT_TRUE(std::filesystem::exists(written));
    ToolRun apply = Fxhost({"apply", input, "-o", scratch.Path("applied.png"), "--params", params, "-q"});
    ASSERT_EQ(apply.code, 0) << apply.err;
    EXPECT_EQ(ReadBytes(written), ReadBytes(scratch.Path("applied.png"))) << params;
    EXPECT_EQ(params, "0 30 60 90 50") << "the panel starts from the parameters given";
}

}  // namespace
