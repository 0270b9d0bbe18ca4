// The options of fxhost preview.
#include "preview_cli.h"

#include <memory>

#include "common_options.h"
#include "level_options_cli.h"
#include "preview_command.h"
#include "usage_text.h"

namespace fxhost {

namespace {

// "WxH" with both sides 200 to 8192.
std::string CheckSize(const std::string& text) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: "1280x800" fills three items and
    // passes, "1280x800p" fills four and "1280" fills one, and both are refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X') ||
        width < 200 || height < 200 || width > 8192 || height > 8192)
        return "give WxH, each side 200 to 8192";
    // To CLI11 an empty string means the value passed; any other text is the error it reports.
    return {};
}

}  // namespace

Command AddPreviewCommand(CLI::App* app) {
    // Both records live on the heap because parsing writes to them after this function has
    // returned; the lambda returned at the end shares their ownership.
    auto shared = std::make_shared<preview::PreviewOptions>();
    auto limits = std::make_shared<images::ReaderLimits>();
    preview::PreviewOptions* options = shared.get();
    CLI::App* command = app->add_subcommand(
        "preview", "open the settings panel in a window beside the image, thresholded live; Enter writes the result");
    // main's InOwnWords looks for the name "input" to word a missing file as "preview needs an
    // input FILE", so a rename here must be made there too.
    command->add_option("input", options->input, "the image file")->required()->type_name("FILE");
    command
        ->add_option("-o,--output", options->output,
                     "where Enter writes (default: the input's name with -threshold before\n"
                     "its extension, beside it; an input of a type fxhost does not write, a GIF,\n"
                     "gets .png, or .tif for several pages). Checked before the window opens")
        ->type_name("FILE");
    command
        ->add_option("--page", options->page,
                     "the one page of a multi-page input to show and write, 1 for the first\n"
                     "(default: the first is shown and every page written, as apply writes them)")
        ->check(CLI::Range(1, 1 << 20))
        ->type_name("N");
    command
        ->add_option("--params", options->params,
                     "the parameter string the panel starts from (default \"1 50 50 50 50\"):\n"
                     "locked, then levels 1 to 4")
        ->type_name("TEXT");
    AddLevelOptions(command, &options->levels);
    command
        ->add_option_function<std::string>(
            "--size",
            [options](const std::string& text) {
                // CheckSize has already passed the text, so only the case of the x is open. For
                // "1280X800" this scan sets the width and stops at the capital X.
                std::sscanf(text.c_str(), "%dx%d", &options->width, &options->height);
                // CheckSize refuses sides below 200, so a height of 0 is never one the user gave;
                // it means the first scan stopped early, and both sides are read again.
                if (options->height == 0) std::sscanf(text.c_str(), "%dX%d", &options->width, &options->height);
            },
            "the window's size (default 1280x800, or less to fit the screen)")
        ->check(CheckSize, "WxH")
        ->type_name("WxH");
    AddPluginOption(command, &options->plugin);
    AddReaderLimitOptions(command, limits.get());
    // This text is put together whenever the subcommand is added, which main does for all commands
    // before parsing, so FileTypesText runs even when another command is given.
    command->footer(
        "The window shows the module's panel, a histogram of each channel with its cut-off and the share\n"
        "of pixels that become 255, the image thresholded with the panel's levels as they change, and a\n"
        "status line with the parameter string.\n"
        "Keys: Enter (or the Apply button) writes the output through the same run as `fxhost apply`,\n"
        "prints the parameter string and exits 0; Esc or closing the window writes nothing and exits 4,\n"
        "at once also while the image loads (the title and a bar show how far it is);\n"
        "Arrows, Page Up/Down, Home and End move the focused slider (the first, to begin with); Space\n"
        "held shows the original once the image has the focus (a click on it), else presses the\n"
        "panel's focused button or box; Tab moves among the panel's tab stops.\n"
        "Mouse: the wheel over the image zooms toward 1:1 around the pointer (at 1:1 the file's own\n"
        "pixels are shown), a drag on the image pans it.\n"
        "Without a display the command says so and exits 1.\n\n" +
        FileTypesText() + "\n" + kExitCodes);
    // The limits are set first so that they already hold when RunPreview reads the image. Its
    // result becomes the exit code of fxhost.
    return {command, [shared, limits] {
                images::SetReaderLimits(*limits);
                return preview::RunPreview(*shared);
            }};
}

}  // namespace fxhost
