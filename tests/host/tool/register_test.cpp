// fxhost register, run as a user runs it: the entries DllRegisterServer
// wrote, printed one per line or written as a REGEDIT4 file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/scratch.h"
#include "host/tool.h"

namespace {

using hosttest::Fxhost;

// Prefix of each key the tests expect. It is compared literally, so a change to any part of it,
// the version numbers included, fails both the printed listing and the REGEDIT4 checks.
const std::string kProduct = "HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Glimmerdesk\\10.0\\fx\\3.0";

std::string ModulePath() { return hosttest::BinDir() + "/libthreshold.so"; }

// The tool is given ModulePath() but is expected to record this form: absolute, with links and dot
// segments resolved. canonical() throws if the module has not been built.
std::string FullModulePath() { return std::filesystem::canonical(ModulePath()).string(); }

// Binary mode keeps the CR LF pairs that the REGEDIT4 checks look for. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FxhostRegister, PrintsEveryValueItWrote) {
    hosttest::ToolRun run = Fxhost({"register", "--plugin", ModulePath()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string path = FullModulePath();
    // Keys in the registry's order, values in the order they were set.
    EXPECT_EQ(run.out, kProduct + "\\Effect\\50\tCatagory\tREG_SZ\tColor Adjust\n" + kProduct +
                           "\\Effect\\50\tName\tREG_SZ\tThreshold\n" + kProduct + "\\Effect\\50\tPath\tREG_SZ\t" +
                           path + "\n" + kProduct + "\\Effects\\Color Adjust\tColor Adjust>Threshold\tREG_SZ\t" + path +
                           "\n");
    // The listing above is compared whole, so an extra, missing or reordered line fails too.
    EXPECT_EQ(run.err, "");
}

TEST(FxhostRegister, WritesARegeditFile) {
    hosttest::Scratch scratch;
    const std::string reg = scratch.Path("threshold.reg");
    hosttest::ToolRun run = Fxhost({"register", "--plugin", ModulePath(), "--reg", reg});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string text = ReadFile(reg);
    const std::string path = FullModulePath();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("REGEDIT4\r\n\r\n", 0), 0u) << text;
    // The key line and its value are sought as one string, so the value must directly follow its
    // key. The two keys are sought separately, which leaves their order open.
    EXPECT_NE(text.find("[" + kProduct + "\\Effects\\Color Adjust]\r\n\"Color Adjust>Threshold\"=\"" + path + "\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[" + kProduct +
                        "\\Effect\\50]\r\n\"Catagory\"=\"Color Adjust\"\r\n\"Name\"=\"Threshold\"\r\n"
                        "\"Path\"=\"" +
                        path + "\"\r\n"),
              std::string::npos)
        << text;
}

TEST(FxhostRegister, WritesTheRegeditFileToStandardOutput) {
    hosttest::Scratch scratch;
    const std::string reg = scratch.Path("threshold.reg");
    // This run makes the reference that the output of the next one must match byte for byte.
    ASSERT_EQ(Fxhost({"register", "--plugin", ModulePath(), "--reg", reg}).code, 0);
    hosttest::ToolRun run = Fxhost({"register", "--plugin", ModulePath(), "--reg", "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, ReadFile(reg));
    // The name is relative, so this looks in the test's own working directory.
    EXPECT_FALSE(std::filesystem::exists("-")) << "no file named '-'";
}

// A module that cannot be loaded exits with 6, an output that cannot be written with 5. The first
// two cases name writable outputs, so the empty folder at the end shows that the failure came
// before any file was made.
TEST(FxhostRegister, FailuresAreReportedAndWriteNothing) {
    hosttest::Scratch scratch;
    const struct {
        const char* what;
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {"missing module", {"register", "--plugin", scratch.Path("none.so"), "--reg", scratch.Path("a.reg")}, 6},
        {"not a module", {"register", "--plugin", scratch.Dir(), "--reg", scratch.Path("b.reg")}, 6},
        {"unwritable file", {"register", "--plugin", ModulePath(), "--reg", scratch.Path("no/such/c.reg")}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hosttest::ToolRun run = Fxhost(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.rfind("fxhost: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Checked once after all cases; it also shows that the missing folders of the last case were
    // not created.
    EXPECT_TRUE(scratch.Files().empty());
}

}  // namespace
