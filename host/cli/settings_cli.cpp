// The command line of fxhost settings: its options, and its actions put
// back into the order they were given.
#include "settings_cli.h"

#include <memory>
#include <vector>

#include "commands.h"
#include "common_options.h"
#include "exit_codes.h"
#include "settings_command.h"
#include "usage_text.h"

namespace fxhost {

namespace {

// What the options hold until the command runs: the record RunSettings
// reads, and the text of the options that become its fields.
struct SettingsCommandLine {
    SettingsOptions options;
    // Stays "rgb" when --type is not given, which RunSettingsCommand maps to FRM_DATATYPE_RGB.
    std::string type = "rgb";
    std::string params;
    // Each list keeps the order of its own option only; the order between drags, keys and clicks
    // has to be recovered from the parser.
    std::vector<std::string> drags, keys, clicks;
    // The option handles are null until AddSettingsCommand fills them. After parsing, this one is
    // asked whether it was given, and the other three are compared by address with the parser's
    // order.
    CLI::Option* paramsOption = nullptr;
    CLI::Option* dragOption = nullptr;
    CLI::Option* keyOption = nullptr;
    CLI::Option* clickOption = nullptr;
};

// One value per occurrence, so that every occurrence is one action.
CLI::Option* ActionOption(CLI::App* command, const char* name, std::vector<std::string>* values, const char* what,
                          const char* typeName) {
    // Exactly one value per occurrence, with repeats collected instead of refused, makes value n
    // of the list belong to occurrence n of the option. RunSettingsCommand counts on that match.
    return command->add_option(name, *values, what)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name(typeName);
}

// After parsing: the data type and the actions, in the order they were
// given, then the run. kExitUsage after a complaint about a malformed action.
int RunSettingsCommand(const CLI::App* command, SettingsCommandLine& line) {
    SettingsOptions* options = &line.options;
    // Both "grey" and "gray" end in the last branch; the IsMember check on --type has refused any
    // other word by then.
    options->dataType = line.type == "cmyk"  ? FRM_DATATYPE_CMYK
                        : line.type == "rgb" ? FRM_DATATYPE_RGB
                                             : FRM_DATATYPE_GREY;
    // The option is asked, not the text, because an empty string alone does not tell whether
    // --params was on the line.
    options->hasParams = line.paramsOption->count() > 0;
    options->params = line.params;
    // One position per list, moved on each time that list's option turns up in the parse order.
    std::size_t nextDrag = 0, nextKey = 0, nextClick = 0;
    // The parser lists an option once per occurrence. For --drag 1=30 --key 1=Left --drag 2=70 the
    // lists are drags {1=30, 2=70} and keys {1=Left}, and the walk takes drags[0], keys[0],
    // drags[1], which is the order given.
    for (const CLI::Option* option : command->parse_order()) {
        SettingsAction action;
        std::string error;
        bool parsed = true;
        // Options that are not actions, such as --type or --dpi, are in the parse order too; they
        // match no branch and are skipped.
        if (option == line.dragOption && nextDrag < line.drags.size())
            parsed = ParseSettingsAction(SettingsAction::Drag, line.drags[nextDrag++], &action, &error);
        else if (option == line.keyOption && nextKey < line.keys.size())
            parsed = ParseSettingsAction(SettingsAction::Key, line.keys[nextKey++], &action, &error);
        else if (option == line.clickOption && nextClick < line.clicks.size())
            parsed = ParseSettingsAction(SettingsAction::Click, line.clicks[nextClick++], &action, &error);
        else
            continue;
        // The first malformed action ends the command before RunSettings is called, so none of the
        // actions ahead of it is carried out either.
        if (!parsed) {
            Complain(error);
            return kExitUsage;
        }
        options->actions.push_back(action);
    }
    return RunSettings(*options);
}

}  // namespace

Command AddSettingsCommand(CLI::App* app) {
    // Parsing fills this record through the pointers bound below, after this function has
    // returned, so it must stay at one address; the returned lambda keeps it alive.
    auto shared = std::make_shared<SettingsCommandLine>();
    SettingsCommandLine& line = *shared;
    SettingsOptions* options = &line.options;
    CLI::App* command = app->add_subcommand(
        "settings", "open the module's settings panel without a screen, move its sliders and print the parameters");
    // The match is exact, case included, so "RGB" is refused.
    command->add_option("--type", line.type, "the image's data type: grey, rgb or cmyk (default rgb)")
        ->check(CLI::IsMember({"grey", "gray", "rgb", "cmyk"}))
        ->type_name("TYPE");
    line.paramsOption = command
                            ->add_option("--params", line.params,
                                         "the parameter string the panel starts from (default: the module's,\n"
                                         "\"1 50 50 50 50\"): locked, then levels 1 to 4")
                            ->type_name("TEXT");
    line.dragOption = ActionOption(command, "--drag", &line.drags,
                                   "drag slider N's thumb to position POS (0 to 100) with the mouse;\n"
                                   "positions the mouse cannot reach exactly are finished with arrow keys",
                                   "N=POS");
    line.keyOption =
        ActionOption(command, "--key", &line.keys,
                     "press a key on slider N: Left, Right, Up, Down, PageUp, PageDown, Home, End", "N=KEY");
    line.clickOption =
        ActionOption(command, "--click", &line.clicks,
                     "click the lock box (lock) or the title button, which shows the help box (help)", "WHAT");
    command->add_option("--png", options->png, "write what the panel looks like as a PNG image")->type_name("FILE");
    command
        ->add_option("--help-box", options->helpBox,
                     "write the help box as a PNG image, drawn as a window (clicks the title\n"
                     "button first when no action showed the help box)")
        ->type_name("FILE");
    // Any other number, such as 100, is refused while parsing, before a panel is opened.
    command
        ->add_option("--dpi", options->dpi,
                     "the display's logical pixels per inch: 96 (default), 120 or 144; fonts,\n"
                     "dialog units and so the whole panel scale with it")
        ->check(CLI::IsMember({96, 120, 144}))
        ->type_name("DPI");
    AddPluginOption(command, &options->plugin);
    // The explicit std::string makes each + join text, and to_string turns the point size into
    // digits.
    command->footer(std::string("Sliders are 1 to 4: grey; red, green, blue; cyan, magenta, yellow, black.\n"
                                "Actions run in the order given. The parameter string is printed first, then\n"
                                "the title and text of every help box shown. The panel uses the face \"") +
                    kSettingsFontFace + "\" at " + std::to_string(kSettingsFontPoints) + " points.\n\n" + kExitCodes);
    // 'command' is a plain pointer because the app owns its subcommands; the run must therefore be
    // called while the app still exists, as main does.
    return {command, [command, shared] { return RunSettingsCommand(command, *shared); }};
}

}  // namespace fxhost
