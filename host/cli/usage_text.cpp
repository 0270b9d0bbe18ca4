// The usage text's shared parts, from the format table where it can be.
#include "usage_text.h"

#include <cctype>

#include "formats.h"

namespace fxhost {

// Supplies the help text that commands share in their footers. The exit codes are fixed text with
// the numbers written as digits, so a changed kExit constant has to be changed here by hand. The
// list of file types and the --format names are built from images::Formats() at each call, so a
// new entry in that table appears in both.
const char* const kExitCodes =
    "Exit codes:\n"
    "  0  success\n"
    "  1  usage error, a level option the image has no channel for, or input and\n"
    "     output are the same file\n"
    "  2  unreadable input: missing, not an image, truncated or corrupt\n"
    "  3  unsupported image: a kind not handled (run-length or 16-bit BMP, CMYK\n"
    "     PAM), or an output type or name that cannot hold the image (CMYK as PNG,\n"
    "     RGB as .pgm, anything as GIF, several pages, as from an animation, as\n"
    "     anything but TIFF; --compression g3 or g4 for a page that is not\n"
    "     two-level grey)\n"
    "  4  stopped by Ctrl-C, SIGTERM or SIGHUP (or Esc in the preview); nothing\n"
    "     was written\n"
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
        // Pads or cuts the name to six characters; with the two blanks before it, the usage starts
        // in column eight.
        name.resize(6, ' ');
        std::string usage = format.usage;
        // Later lines of a usage get eight blanks to stand under the first. The search goes on
        // just past the newline found, so it is not met twice.
        for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1))
            usage.insert(at + 1, 8, ' ');
        text += "  " + name + usage + "\n";
        if (!format.Available()) text += "        (not handled by this build)\n";
        // Only the first extension goes without a blank before it, giving ".png .tif" for names
        // png and tif.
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
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The first name is tested before the last, so a single format gets no "or"; two give "a
        // or b", three "a, b or c".
        list += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + name;
    }
    return list;
}

}  // namespace fxhost
