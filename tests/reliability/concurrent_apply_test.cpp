// fxhost's batch at several jobs at once, in process: every file of every
// format and colour model, run on eight threads over one loaded module with
// one progress bar, gives the same output bytes as the same files run one at
// a time. The tsan preset runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdio>

#include "apply.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"
#include "parallel.h"

namespace {

TEST(ConcurrentApply, AParallelBatchMatchesOneFileAtATime) {
    // Loaded for the rest of the process, as in the tool. (Under
    // ThreadSanitizer a module's atexit handlers run only at process exit,
    // so unloading it here would leave its drawing-cache handler pointing at
    // unmapped code.)
    static fxhost::EffectModule& module = *new fxhost::EffectModule;
    std::string error;
    ASSERT_TRUE(module.handle || module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    hosttest::Scratch scratch;
    std::vector<std::string> inputs;
    for (int i = 0; i < 24; ++i) {
        const int kind = i % 6;
        const std::string base = scratch.Path("in" + std::to_string(i));
        const hosttest::Picture grey = hosttest::Pattern(33 + i, 9 + i % 5, 1);
        const hosttest::Picture rgb = hosttest::Pattern(33 + i, 9 + i % 5, 3);
        const hosttest::Picture cmyk = hosttest::Pattern(33 + i, 9 + i % 5, 4);  // or RGB with alpha
        bool made = kind == 0   ? hosttest::WritePnm(base + ".pgm", grey)
                    : kind == 1 ? hosttest::WritePnm(base + ".ppm", rgb)
                    : kind == 2 ? hosttest::WritePng(base + ".png", rgb)
                    : kind == 3 ? hosttest::WriteTiff(base + ".tif", cmyk, 1, i % 2 == 1)
                    : kind == 4 ? hosttest::WriteTiff(base + ".tif", cmyk, 5, false, /*alpha=*/true)
                                : hosttest::WriteJpeg(base + ".jpg", grey);
        ASSERT_TRUE(made) << i;
        const char* extension[] = {".pgm", ".ppm", ".png", ".tif", ".tif", ".jpg"};
        inputs.push_back(base + extension[kind]);
    }
    auto run = [&](int jobs, const std::string& folder) {
        std::filesystem::create_directory(folder);
        std::vector<int> codes(inputs.size(), -1);
        fxhost::ProgressBar progress(false);
        fxhost::ForEachItem(jobs, inputs.size(), [&](std::size_t i) {
            const std::string out = folder + "/" + std::filesystem::path(inputs[i]).filename().string();
            const std::string params = "0 " + std::to_string(i * 4) + " 50 " + std::to_string(100 - i * 4) + " 30";
            codes[i] = fxhost::ApplyFile(module, {inputs[i], out, params}, &progress).exitCode;
        });
        return codes;
    };
    const std::vector<int> alone = run(1, scratch.Path("alone"));
    const std::vector<int> together = run(8, scratch.Path("together"));
    int matched = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string name = std::filesystem::path(inputs[i]).filename().string();
        EXPECT_EQ(alone[i], 0) << name;
        EXPECT_EQ(together[i], 0) << name;
        const std::string a = hosttest::ReadBytes(scratch.Path("alone/" + name));
        const std::string b = hosttest::ReadBytes(scratch.Path("together/" + name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, b) << name;
        if (!a.empty() && a == b) ++matched;
    }
    std::printf("[ threads  ] %d of %zu files of a parallel batch matched their runs alone\n", matched, inputs.size());
}

}  // namespace
