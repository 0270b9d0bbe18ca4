// fxhost: runs the Threshold effect module over image files, as a host
// editor would, and shows what the module tells a host about itself.
//
// Each command's file adds its subcommand and its options (apply_cli.cpp,
// settings_cli.cpp, ...); main parses the line and runs the one given.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "apply_cli.h"
#include "command.h"
#include "commands.h"
#include "exit_codes.h"
#include "preview_cli.h"
#include "settings_cli.h"
#include "small_commands_cli.h"
#include "usage_text.h"

namespace {

// The command line's fault in one line: an unknown or missing command says
// which commands there are; anything else says where to read more.
std::string ParseErrorLine(const CLI::App& app, int argc, char** argv, const CLI::ParseError& e) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    std::string commands = "fxhost's commands:";
    for (std::size_t i = 0; i < names.size(); ++i) commands += (i == 0 ? " " : ", ") + names[i];
    std::string first;  // the first argument that is not an option
    for (int i = 1; i < argc && first.empty(); ++i)
        if (argv[i][0] != '-') first = argv[i];
    const bool known = std::find(names.begin(), names.end(), first) != names.end();
    if (!first.empty() && !known) return "unknown command '" + first + "'; " + commands;
    if (first.empty()) return "no command given; " + commands + " (fxhost --help tells more)";
    std::string text = e.what();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text + " (fxhost " + first + " --help tells more)";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "fxhost: runs the Threshold effect over image files. Every colour channel of every\n"
        "pixel becomes 255 where it is at or above its level's cut-off, else 0.",
        "fxhost"};
    app.require_subcommand(1);
    app.footer(fxhost::kExitCodes);
    app.set_version_flag("--version", std::string("fxhost ") + FXHOST_VERSION, "print the version and exit");
    const std::vector<fxhost::Command> commands = {
        fxhost::AddApplyCommand(&app),    fxhost::AddInfoCommand(&app),     fxhost::AddDemoCommand(&app),
        fxhost::AddRegisterCommand(&app), fxhost::AddSettingsCommand(&app), fxhost::AddPreviewCommand(&app),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e) == 0 ? fxhost::kExitOk : fxhost::kExitUsage;  // --help, --version
        fxhost::Complain(ParseErrorLine(app, argc, argv, e));
        return fxhost::kExitUsage;
    }
    for (const fxhost::Command& command : commands)
        if (command.subcommand->parsed()) return command.run();
    return fxhost::kExitUsage;  // the line named no command, which parsing refuses
}
