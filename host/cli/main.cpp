// fxhost: runs the Threshold effect module over image files, as a host
// editor would, and shows what the module tells a host about itself.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "formats.h"
#include "image_info.h"
#include "level_options_cli.h"
#include "preview_cli.h"
#include "register_command.h"
#include "settings_cli.h"

namespace {

const char* const kExitCodes =
    "Exit codes:\n"
    "  0  success\n"
    "  1  usage error, a level option the image has no channel for, or input and\n"
    "     output are the same file\n"
    "  2  unreadable input: missing, not an image, truncated or corrupt\n"
    "  3  unsupported image: a kind not handled (run-length or 16-bit BMP, CMYK\n"
    "     PAM), or an output type or name that cannot hold the image (CMYK as PNG,\n"
    "     RGB as .pgm, anything as GIF, several pages, as from an animation, as\n"
    "     anything but TIFF)\n"
    "  4  stopped by Ctrl-C; nothing was written\n"
    "  5  output cannot be written (missing folder, disk full, no permission)\n"
    "  6  the module cannot be loaded or failed its run\n"
    "With several inputs every failed file is reported and the batch goes on;\n"
    "the exit code is that of the first input that failed.\n";

// The usage text's list of file types, from the format table.
std::string FileTypesText() {
    std::string text =
        "File types (alpha is carried through unchanged; 16-bit samples are thresholded\n"
        "at their nearest 8-bit value and written back as 0 or 65535 unless --depth 8):\n";
    std::string extensions;
    for (const images::Format& format : images::Formats()) {
        std::string name = format.name;
        name.resize(6, ' ');
        std::string usage = format.usage;
        for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1))
            usage.insert(at + 1, 8, ' ');
        text += "  " + name + usage + "\n";
        if (!format.Available()) text += "        (not handled by this build)\n";
        for (const char* ext : format.names) extensions += std::string(extensions.empty() ? "" : " ") + "." + ext;
    }
    return text +
           "The input's type is found from its content. The output has the input's type\n"
           "unless --format or the output name's extension says otherwise\n(" +
           extensions + ").\n";
}

// The --format names, in lower case: "png, tiff, jpeg or pnm".
std::string FormatChoices() {
    std::string list;
    const auto& formats = images::Formats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        std::string name = formats[i].name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        list += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + name;
    }
    return list;
}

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
    app.footer(kExitCodes);
    app.set_version_flag("--version", std::string("fxhost ") + FXHOST_VERSION, "print the version and exit");

    fxhost::ApplyOptions apply;
    std::string format;
    CLI::App* applyCommand = app.add_subcommand("apply", "threshold image files");
    applyCommand->add_option("inputs", apply.inputs, "input files; - reads standard input")
        ->required()
        ->type_name("FILE...");
    applyCommand
        ->add_option("-o,--output", apply.output,
                     "output file for a single input; - writes standard output (not a terminal).\n"
                     "A file is replaced once the run completed, keeping its mode, owner and group;\n"
                     "a link's target is replaced; a device, FIFO or socket is written in place")
        ->type_name("FILE");
    applyCommand
        ->add_option("-d,--dir", apply.folder, "folder for the outputs of several inputs, each keeping its name")
        ->type_name("DIR");
    applyCommand
        ->add_option("--format", format,
                     "output type: " + FormatChoices() +
                         " (default: by the output's\n"
                         "extension, else the input's type)")
        ->check(CLI::Validator(
            [](std::string& name) {
                return images::FormatForName(name) ? std::string() : "no file type is called '" + name + "'";
            },
            ""))
        ->type_name("TYPE");
    applyCommand
        ->add_option("--params", apply.params,
                     "the module's own parameter string: five integers separated by blanks, each\n"
                     "within 32 bits: locked, then levels 1 to 4 (grey/red/cyan, green/magenta,\n"
                     "blue/yellow, black); default \"1 50 50 50 50\". Passed as given: level 101\n"
                     "copies a channel, above 101 gives all 255, below 0 all 0")
        ->type_name("TEXT");
    fxhost::AddLevelOptions(applyCommand, &apply.levels);
    applyCommand->add_flag("--auto", apply.autoLevels,
                           "choose each channel's level from the image (Otsu's method on its histogram,\n"
                           "mapped to the level with the nearest cut-off) and print them");
    applyCommand->add_option("--plugin", apply.plugin, "the effect module (default: the one beside fxhost)")
        ->type_name("PATH");
    applyCommand->add_option("-j,--jobs", apply.jobs, "files processed at once (1 to 64, default 1)")
        ->check(CLI::Range(1, 64))
        ->type_name("N");
    applyCommand
        ->add_option("--depth", apply.depth,
                     "8: write 8-bit samples when the input's are deeper (default: the input's depth,\n"
                     "where the output type holds it: 16-bit PNG, PNM up to maxval 65535)")
        ->check(CLI::IsMember({8}))
        ->type_name("BITS");
    applyCommand
        ->add_option("--threads", apply.threads,
                     "threads in all (1 to 1024, default: every processor); a batch shares them\n"
                     "between its -j files, and one image uses its share on bands of rows")
        ->check(CLI::Range(1, 1024))
        ->type_name("N");
    applyCommand
        ->add_option("--compression-level", apply.compressionLevel,
                     "0 (fastest, largest) to 9 (smallest) for PNG and for TIFF with Deflate\n"
                     "(default 6 for PNG, 6 for Deflate); other outputs have no level")
        ->check(CLI::Range(0, 9))
        ->type_name("N");
    applyCommand->add_flag("--to-grey,--to-gray", apply.toGrey,
                           "turn an RGB image grey (Rec. 601 luma, rounded) before the module sees it: the\n"
                           "result is a grey image of 0 and 255 (with --auto, one level)");
    applyCommand
        ->add_option("--region", apply.region,
                     "threshold only this rectangle, WxH+X+Y (e.g. 200x100+10+20; offsets optional);\n"
                     "the rest of the image is copied unchanged, and --auto looks only inside it")
        ->type_name("GEOMETRY");
    applyCommand
        ->add_option("--mask", apply.mask,
                     "a grey image of the same size: where it is 255 the result is taken, where 0 the\n"
                     "input is kept, blended in between; --auto counts each pixel as bright as its mask")
        ->type_name("FILE");
    applyCommand
        ->add_option("--quality", apply.quality,
                     "JPEG quality, 1 to 100 (default 95); JPEG is written at 4:4:4, and since it\n"
                     "changes the result's 0 and 255 values a note names a lossless type. WebP is\n"
                     "written lossy at this quality when it is given, else lossless")
        ->check(CLI::Range(1, 100))
        ->type_name("N");
    applyCommand
        ->add_option("--page", apply.page,
                     "the one page of a multi-page input to run and write, 1 for the first (default:\n"
                     "every page, in order, each with its own levels under --auto; an output type\n"
                     "that holds one page only needs this for an input of several)")
        ->check(CLI::Range(1, 1 << 20))
        ->type_name("N");
    applyCommand->add_flag("-q,--quiet", apply.quiet,
                           "no progress bar (it shows only when standard error is a terminal)");
    applyCommand->footer(
        std::string("Each channel's cut-off is (threshold * 255 + 50) / 100 with threshold = 101 - level\n"
                    "(level 0 counts as 1): level 50 cuts at 130, level 100 at 3.\n"
                    "Per-channel options start from --level (default 50) and unlock the sliders.\n"
                    "Ctrl-C stops the run; no output is written.\n\n") +
        FileTypesText() + "\n" + kExitCodes);

    std::string infoPlugin;
    std::string infoFile;
    CLI::App* infoCommand = app.add_subcommand(
        "info", "show what the module tells a host (queries, exports, name, defaults), or what an image file holds");
    infoCommand
        ->add_option("file", infoFile,
                     "an image: print its type, size, pages, samples, resolution and the metadata\n"
                     "blocks it carries (ICC profile, EXIF, XMP, text entries, descriptive tags)")
        ->type_name("FILE");
    infoCommand->add_option("--plugin", infoPlugin, "the effect module (default: the one beside fxhost)")
        ->type_name("PATH");
    infoCommand->footer(kExitCodes);

    std::string demoFolder = "out/demo";
    std::string demoPlugin;
    CLI::App* demoCommand =
        app.add_subcommand("demo", "write grey, RGB and CMYK test charts and their thresholded results");
    demoCommand->add_option("dir", demoFolder, "folder for the charts (default out/demo; created when missing)")
        ->type_name("DIR");
    demoCommand->add_option("--plugin", demoPlugin, "the effect module (default: the one beside fxhost)")
        ->type_name("PATH");
    demoCommand->footer(kExitCodes);

    std::string registerPlugin;
    std::string registerFile;
    CLI::App* registerCommand = app.add_subcommand(
        "register", "enter the module in the host's effect list (DllRegisterServer) and show what it wrote");
    registerCommand->add_option("--plugin", registerPlugin, "the effect module (default: the one beside fxhost)")
        ->type_name("PATH");
    registerCommand
        ->add_option("--reg", registerFile,
                     "write the registry as a REGEDIT4 .reg file that the registry editor imports,\n"
                     "instead of printing one line per value (key, name, type, data; tab-separated);\n"
                     "- writes it to standard output")
        ->type_name("FILE");
    registerCommand->footer(kExitCodes);

    fxhost::SettingsOptions settings;
    CLI::App* settingsCommand = fxhost::AddSettingsCommand(&app, &settings, kExitCodes);

    preview::PreviewOptions previewOptions;
    CLI::App* previewCommand = fxhost::AddPreviewCommand(&app, &previewOptions, FileTypesText() + "\n" + kExitCodes);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e) == 0 ? fxhost::kExitOk : fxhost::kExitUsage;  // --help, --version
        fxhost::Complain(ParseErrorLine(app, argc, argv, e));
        return fxhost::kExitUsage;
    }

    if (applyCommand->parsed()) {
        if (!format.empty()) {
            apply.format = images::FormatForName(format)->type;
            for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            apply.formatName = format;
        }
        return fxhost::RunApply(apply);
    }
    if (infoCommand->parsed()) {
        if (!infoFile.empty()) return fxhost::RunImageInfo(infoFile);
        return fxhost::RunInfo(infoPlugin);
    }
    if (registerCommand->parsed()) return fxhost::RunRegister(registerPlugin, registerFile);
    if (settingsCommand->parsed()) return fxhost::RunSettingsCommand(settingsCommand, &settings);
    if (previewCommand->parsed()) return preview::RunPreview(previewOptions);
    return fxhost::RunDemo(demoFolder, demoPlugin);
}
