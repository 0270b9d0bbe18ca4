// The options of info, demo and register: at most one argument, --plugin,
// and for register --reg.
#include "small_commands_cli.h"

#include <memory>
#include <string>

#include "commands.h"
#include "common_options.h"
#include "image_info.h"
#include "register_command.h"
#include "usage_text.h"

namespace fxhost {

// Builds three subcommands on one pattern: a record on the heap, options bound to its fields, and
// a run that hands those fields to the function doing the work. Parsing fills the record after the
// Add function has returned, so the run shares its ownership. Nothing happens to a module or file
// until main calls the run of the parsed command, whose result is the exit code.
Command AddInfoCommand(CLI::App* app) {
    struct Options {
        std::string file, plugin;
        images::ReaderLimits limits;
    };
    auto o = std::make_shared<Options>();
    CLI::App* command = app->add_subcommand(
        "info", "show what the module tells a host (queries, exports, name, defaults), or what an image file holds");
    command
        ->add_option("file", o->file,
                     "an image (- for standard input, a named pipe too): print its type, size, pages,\n"
                     "samples, compression, how it stores them (palette and its size, true depth,\n"
                     "sample format), resolution and the metadata blocks it carries (ICC profile,\n"
                     "EXIF, XMP, text entries, descriptive tags); a page it cannot read ends the\n"
                     "listing with that page's reason and exit code")
        ->type_name("FILE");
    AddPluginOption(command, &o->plugin);
    AddReaderLimitOptions(command, &o->limits);
    command->footer(kExitCodes);
    return {command, [o] {
                // Set first, so that the limits are in force by the time RunImageInfo reads the
                // file.
                images::SetReaderLimits(o->limits);
                // Without a file the module is described; with one, only the image is, and
                // --plugin plays no part. The "-" for standard input is not empty, so it goes to
                // RunImageInfo.
                return o->file.empty() ? RunInfo(o->plugin) : RunImageInfo(o->file);
            }};
}

Command AddDemoCommand(CLI::App* app) {
    struct Options {
        // The folder keeps this value when no DIR is given.
        std::string folder = "out/demo", plugin;
    };
    auto o = std::make_shared<Options>();
    CLI::App* command =
        app->add_subcommand("demo", "write grey, RGB and CMYK test charts and their thresholded results");
    command->add_option("dir", o->folder, "folder for the charts (default out/demo; created when missing)")
        ->type_name("DIR");
    AddPluginOption(command, &o->plugin);
    command->footer(kExitCodes);
    return {command, [o] { return RunDemo(o->folder, o->plugin); }};
}

Command AddRegisterCommand(CLI::App* app) {
    struct Options {
        std::string plugin, regFile;
    };
    auto o = std::make_shared<Options>();
    CLI::App* command = app->add_subcommand(
        "register", "enter the module in the host's effect list (DllRegisterServer) and show what it wrote");
    AddPluginOption(command, &o->plugin);
    command
        ->add_option("--reg", o->regFile,
                     "write the registry as a REGEDIT4 .reg file that the registry editor imports,\n"
                     "instead of printing one line per value (key, name, type, data; tab-separated);\n"
                     "- writes it to standard output")
        ->type_name("FILE");
    command->footer(kExitCodes);
    // Both strings are empty when their options are not given, and are passed on as they are.
    return {command, [o] { return RunRegister(o->plugin, o->regFile); }};
}

}  // namespace fxhost
