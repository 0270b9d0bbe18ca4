// The options of fxhost apply, in the order --help lists them. Each is
// bound to its field of ApplyOptions (apply_options.h), which the run reads
// as it is: an option is its field, its line here and its use.
#include "apply_cli.h"

#include <cctype>
#include <memory>

#include "apply_options.h"
#include "commands.h"
#include "common_options.h"
#include "formats.h"
#include "level_options_cli.h"
#include "threshold_methods.h"
#include "usage_text.h"

namespace fxhost {

namespace {

// A --format name the format table knows, kept in lower case.
CLI::Validator FormatName() {
    // A CLI11 validator reports success by returning an empty string; any other string is the
    // error shown to the user. This one also rewrites its argument, so it has to be attached with
    // transform(), as --format does: check() would judge the name but not keep the lower-case
    // form.
    return CLI::Validator(
        [](std::string& name) {
            // The lookup comes before the lowering, so the message quotes the name just as the
            // user typed it.
            if (!images::FormatForName(name)) return "no file type is called '" + name + "'";
            // The cast matters: tolower is undefined for a negative char, which a byte above 127
            // is where char is signed.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return std::string();
        },
        "");
}

// One of 'choices' (lower case), given as it is; the message names them all.
CLI::Validator OneOf(const std::vector<std::string>& choices, const std::string& hint = "") {
    std::string list;
    // The first test wins, so a single choice gets no separator: {"text", "json"} gives "text or
    // json", and three names give "a, b or c".
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    // The list, the choices and the hint are captured by copy because the validator runs during
    // parsing, long after the arguments of this call are gone.
    return CLI::Validator(
        [choices, list, hint](std::string& value) {
            for (const std::string& choice : choices)
                if (value == choice) return std::string();
            // The hint is appended with nothing between, so a caller's hint must bring its own
            // leading blank. With --report xml the message reads "'xml' is not one of text or
            // json".
            return "'" + value + "' is not one of " + list + hint;
        },
        "");
}

// Every method name and alias, for --auto.
std::vector<std::string> MethodNames() {
    std::vector<std::string> names;
    for (const MethodInfo& method : ThresholdMethods()) {
        names.push_back(method.name);
        // A method without an alias has a null pointer here, and building a std::string from null
        // is undefined, so it has to be skipped.
        if (method.alias != nullptr) names.push_back(method.alias);
    }
    return names;
}

// Where the outputs go: the inputs, -o, -d, --format.
void AddFileOptions(CLI::App* command, ApplyOptions* o) {
    // CLI11 keeps a reference to the field and fills it while parsing, so the options object must
    // outlive this function and stay at the same address.
    command->add_option("inputs", o->inputs, "input files; - reads standard input")->required()->type_name("FILE...");
    command
        ->add_option("-o,--output", o->output,
                     "output file for a single input; - writes standard output (not a terminal).\n"
                     "A file is replaced once the run completed, keeping its mode, owner and group;\n"
                     "a link's target is replaced; a device, FIFO or socket is written in place")
        ->type_name("FILE");
    command->add_option("-d,--dir", o->folder, "folder for the outputs of several inputs, each keeping its name")
        ->type_name("DIR");
    command
        ->add_option("--format", o->run.format,
                     "output type: " + FormatChoices() +
                         " (default: by the output's\n"
                         "extension, else the input's type); an output named for another type is refused")
        ->transform(FormatName())
        ->type_name("TYPE");
}

// What the module is given: --params, the level options, --auto.
void AddLevelChoice(CLI::App* command, RunOptions* run) {
    command
        ->add_option("--params", run->params,
                     "the module's own parameter string: five integers separated by blanks, each\n"
                     "within 32 bits: locked, then levels 1 to 4 (grey/red/cyan, green/magenta,\n"
                     "blue/yellow, black); default \"1 50 50 50 50\". Passed as given: level 101\n"
                     "copies a channel, above 101 gives all 255, below 0 all 0")
        ->type_name("TEXT");
    AddLevelOptions(command, &run->levels);
    // The optional value is taken greedily: in "--auto photo.png" the file name is read as the
    // method and refused by the check, which is why its hint tells the user to put --auto after
    // the input files.
    command
        ->add_option_function<std::string>(
            "--auto",
            [run](const std::string& name) {
                run->autoLevels = true;
                // An empty name means --auto stood alone. The result is dereferenced without a
                // test, which relies on the check below having admitted only names from the method
                // table; the literal otsu does not come from the user, so it must remain a name
                // that FindMethod knows.
                run->method = FindMethod(name.empty() ? "otsu" : name)->method;
            },
            "choose each channel's level from the image by METHOD on its histogram: the\n"
            "level whose cut-off is nearest the method's threshold + 1 (see AUTOMATIC\n"
            "LEVELS). METHOD, default otsu, is one of\n" +
                MethodChoices() +
                ";\n"
                "given, it follows --auto directly, and --auto alone goes after the input\n"
                "files or before another option")
        ->expected(0, 1)
        ->check(OneOf(MethodNames(), " (a method follows --auto; put --auto after the input files)"))
        ->type_name("[METHOD]");
}

// How the output is stored beyond its depth: --compression, --compact.
void AddStorageOptions(CLI::App* command, RunOptions* run) {
    command
        ->add_option_function<std::string>(
            "--compression",
            [run](const std::string& name) {
                // These names must stay the same as those in the check below: a name added only
                // there would pass the check, match no entry and silently leave the field at its
                // default.
                const struct {
                    const char* name;
                    images::Compression compression;
                } names[] = {{"none", images::Compression::None},       {"lzw", images::Compression::Lzw},
                             {"deflate", images::Compression::Deflate}, {"packbits", images::Compression::PackBits},
                             {"g3", images::Compression::Group3},       {"g4", images::Compression::Group4}};
                for (const auto& n : names)
                    if (name == n.name) run->compression = n.compression;
            },
            "a TIFF output's compression: none, lzw, deflate, packbits, g3 or g4 (CCITT\n"
            "Group 3 one-dimensional and Group 4, for two-level grey pages only: another\n"
            "page is refused, exit 3). Default: Group 4 for a two-level grey page, else the\n"
            "input's compression where it holds the output, else lzw")
        ->check(OneOf({"none", "lzw", "deflate", "packbits", "g3", "g4"}))
        ->type_name("NAME");
    command->add_flag("--compact", run->compact,
                      "write a two-level RGB result as a TIFF palette of its eight colours at 4 bits a\n"
                      "pixel too (PNG and BMP always do; TIFF keeps RGB by default); see TWO-LEVEL\n"
                      "OUTPUT for what each type writes and the sizes it gives");
}

// The figures follow from integer division: level 50 gives threshold 51, and (51 * 255 + 50) / 100
// = 13055 / 100 = 130; level 100 gives threshold 1, and 305 / 100 = 3. They need changing along
// with the cut-off formula.
const char* const kApplyNotes =
    "Each channel's cut-off is (threshold * 255 + 50) / 100 with threshold = 101 - level\n"
    "(level 0 counts as 1): level 50 cuts at 130, level 100 at 3.\n"
    "Per-channel options start from --level (default 50) and unlock the sliders.\n"
    "Ctrl-C stops the run; no output is written.\n\n";

}  // namespace

// Declares the subcommand and returns it with the function that runs it. Nothing is opened or
// processed here: parsing fills the options later, and the returned function then reads them.
Command AddApplyCommand(CLI::App* app) {
    // Shared, because the options are filled and read after this function has returned. Most
    // bindings hold only plain pointers or references into the object, so it is the copies
    // captured by the lambdas that keep it alive.
    auto o = std::make_shared<ApplyOptions>();
    auto limits = std::make_shared<images::ReaderLimits>();
    // Points into the shared options and owns nothing, so it is valid only as long as they are.
    RunOptions* run = &o->run;
    CLI::App* command = app->add_subcommand("apply", "threshold image files");
    AddFileOptions(command, o.get());
    AddLevelChoice(command, run);
    AddPluginOption(command, &o->plugin);
    command->add_option("-j,--jobs", o->jobs, "files processed at once (1 to 64, default 1)")
        ->check(CLI::Range(1, 64))
        ->type_name("N");
    // The set has one member, so --depth 16 is refused at parsing; leaving the option out is the
    // only way to ask for the default depth.
    command
        ->add_option("--depth", run->depth,
                     "8: write 8-bit samples in the input's form, as earlier versions did, also for a\n"
                     "two-level result (default: the input's depth where the output type holds it:\n"
                     "16-bit PNG, PNM up to maxval 65535; a two-level result at 1 bit, or as a\n"
                     "palette: see TWO-LEVEL OUTPUT)")
        ->check(CLI::IsMember({8}))
        ->type_name("BITS");
    AddStorageOptions(command, run);
    AddThreadsOption(command, &o->threads);
    command
        ->add_option("--compression-level", run->compressionLevel,
                     "0 (fastest, largest) to 9 (smallest) for PNG and for TIFF with Deflate\n"
                     "(default 6 for PNG, 6 for Deflate); other outputs have no level, and refuse it")
        ->check(CLI::Range(0, 9))
        ->type_name("N");
    command->add_flag("--to-grey,--to-gray", run->toGrey,
                      "turn an RGB image grey (Rec. 601 luma, rounded) before the module sees it: the\n"
                      "result is a grey image of 0 and 255 (with --auto, one level)");
    command
        ->add_option("--region", run->region,
                     "threshold only this rectangle, WxH+X+Y (e.g. 200x100+10+20; offsets optional);\n"
                     "the rest of the image is copied unchanged, and --auto looks only inside it")
        ->type_name("GEOMETRY");
    command
        ->add_option("--mask", run->mask,
                     "a grey image of the same size: where it is 255 the result is taken, where 0 the\n"
                     "input is kept, blended in between; --auto counts each pixel as bright as its mask")
        ->type_name("FILE");
    command
        ->add_option("--quality", run->quality,
                     "JPEG quality, 1 to 100 (default 95); JPEG is written at 4:4:4, and since it\n"
                     "changes the result's 0 and 255 values a note names a lossless type. WebP is\n"
                     "written lossy at this quality when it is given (with a note too), else\n"
                     "lossless; other outputs refuse it")
        ->check(CLI::Range(1, 100))
        ->type_name("N");
    // Pages count from 1, so 0 is refused at parsing; the upper bound is 1048576. Whether the
    // input has that page can't be known here.
    command
        ->add_option("--page", run->page,
                     "the one page of a multi-page input to run and write, 1 for the first (default:\n"
                     "every page, in order, each with its own levels under --auto; an output type\n"
                     "that holds one page only needs this for an input of several)")
        ->check(CLI::Range(1, 1 << 20))
        ->type_name("N");
    // The limits are kept apart from the apply options because they are not passed to RunApply but
    // handed to the image readers by the returned function.
    AddReaderLimitOptions(command, limits.get());
    AddQuietOption(command, &o->quiet);
    // The check admits only the two forms, so comparing with "json" is enough: "text" sets the
    // flag to false. This lambda holds the shared pointer itself, not a plain one.
    command
        ->add_option_function<std::string>(
            "--report", [o](const std::string& form) { o->jsonReport = form == "json"; },
            "text (default): with --auto, one line a file with the levels chosen; json: one\n"
            "JSON object a line for every page of every file (file, page, type, size,\n"
            "method, each channel's level, cut-off and share of 255, parameters), on\n"
            "standard output, or standard error when the image goes there")
        ->check(OneOf({"text", "json"}))
        ->type_name("FORM");
    command->footer(kApplyNotes + FileTypesText() + "\n" + kExitCodes);
    // The limits are set before the run starts, so that they are in force when it opens its
    // inputs. Both objects are captured by value, which keeps them alive through parsing for as
    // long as the returned command or a copy of it exists; the result of RunApply becomes the
    // result of the command.
    return {command, [o, limits] {
                images::SetReaderLimits(*limits);
                return RunApply(*o);
            }};
}

}  // namespace fxhost
