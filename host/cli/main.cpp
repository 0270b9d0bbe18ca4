// fxhost: runs the Threshold effect module over image files, as a host
// editor would, and shows what the module tells a host about itself.
//
// Each command's file adds its subcommand and its options (apply_cli.cpp,
// settings_cli.cpp, ...); main parses the line and runs the one given.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <regex>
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
// The option parser's own texts, said as the rest of the tool says things;
// a text it does not know (the tool's own checks) stays as it is.
std::string InOwnWords(const std::string& text, const std::string& command) {
    std::smatch m;
    static const std::regex required("(.+) is required");
    static const std::regex missing("(-[^:]+): [0-9]+ required (\\S+) missing");
    static const std::regex repeated("(-[^:]+): At Most [0-9]+ required but received [0-9]+");
    static const std::regex unexpected("The following arguments? (was|were) not expected: (.+)");
    static const std::regex range("(-[^:]+): Value (.*) not in range (\\S+) to (\\S+)");
    static const std::regex member("(-[^:]+): (.*) not in \\{(.*)\\}");
    static const std::regex convert("Could not convert: (-\\S+) = (.*)");
    if (std::regex_match(text, m, required))
        return command + " needs " +
               (m[1] == "inputs" || m[1] == "input" ? std::string("an input FILE") : "its " + m[1].str());
    if (std::regex_match(text, m, missing)) return m[1].str() + " needs a value, " + m[2].str();
    if (std::regex_match(text, m, repeated)) return m[1].str() + " is given more than once; give it once";
    if (std::regex_match(text, m, unexpected)) {
        const std::string what = m[2].str();
        return what[0] == '-' ? command + " has no option " + what
                              : "'" + what + "' is more than " + command + " takes";
    }
    if (std::regex_match(text, m, range))
        return m[1].str() + " takes a number from " + m[3].str() + " to " + m[4].str() + ", not '" + m[2].str() + "'";
    if (std::regex_match(text, m, member)) {
        std::string choices = m[3].str();
        for (std::size_t at = choices.find(','); at != std::string::npos; at = choices.find(',', at + 2))
            choices.replace(at, 1, ", ");
        const bool one = choices.find(',') == std::string::npos;
        return m[1].str() + (one ? " takes only " : " takes one of ") + choices + ", not '" + m[2].str() + "'";
    }
    if (std::regex_match(text, m, convert)) return m[1].str() + " takes a number, not '" + m[2].str() + "'";
    return text;
}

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
    return InOwnWords(text, first) + " (fxhost " + first + " --help tells more)";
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
