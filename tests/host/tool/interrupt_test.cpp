// A stop request (what Ctrl-C sets) makes the progress callback stop the
// module; the run then reports it and writes nothing. Its own program,
// since the request lasts for the rest of the process.
#include <gtest/gtest.h>

#include <csignal>

#include "apply.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"
#include "stop_request.h"

namespace {

TEST(Interrupt, SigintStopsTheRunAndWritesNothing) {
    hosttest::Scratch scratch;
    const std::string in = scratch.Path("in.pgm"), out = scratch.Path("out.pgm");
    ASSERT_TRUE(hosttest::WritePnm(in, hosttest::Pattern(16, 16, 1)));
    fxhost::EffectModule module;
    std::string error;
    ASSERT_TRUE(module.Load(hosttest::BinDir() + "/libthreshold.so", &error)) << error;
    fxhost::InstallInterruptHandler();
    std::raise(SIGINT);
    ASSERT_TRUE(fxhost::StopRequested());
    fxhost::ApplyOutcome outcome = fxhost::ApplyFile(module, {in, out, "1 50 50 50 50"}, nullptr);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_NE(outcome.error.find("stopped"), std::string::npos) << outcome.error;
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"in.pgm"});
}

}  // namespace
