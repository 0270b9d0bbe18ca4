// File types by name: the type an extension names, a type's name and
// extension from the format table, and the description a file's name asks a
// writer for.
#include <cctype>

#include "formats.h"
#include "image_file.h"

namespace images {

std::optional<FileType> TypeFromExtension(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const Format* format = FormatForName(path.substr(dot + 1));
    return format ? std::optional<FileType>(format->type) : std::nullopt;
}

const char* TypeName(FileType type) { return FindFormat(type).name; }

std::string TypeExtension(FileType type) { return std::string(".") + FindFormat(type).Extension(); }

bool TypeAvailable(FileType type) { return FindFormat(type).Available(); }

ImageDesc DescForName(FileType type, const std::string& name, ImageDesc desc) {
    if (type != FileType::Pnm) return desc;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool narrow = lower == "pbm" || lower == "pgm" || lower == "ppm";
    if (narrow) {
        desc.pnmBilevel = lower == "pbm";
        if (desc.pnmForm == PnmForm::Pam) desc.pnmForm = PnmForm::Binary;
    }
    if (lower == "pam") desc.pnmForm = PnmForm::Pam;
    return desc;
}

}  // namespace images
