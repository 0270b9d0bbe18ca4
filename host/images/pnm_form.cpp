// The PNM form: what `info` says of it, and what a file's name asks of it.
#include "pnm_form.h"

#include <cctype>
#include <memory>

namespace images {

std::string PnmForm::DepthNote() const {
    return bilevel || maxval <= 0 ? std::string() : " (maxval " + std::to_string(maxval) + ")";
}

ImageDesc PnmDescForName(const std::string& name, ImageDesc desc) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool narrow = lower == "pbm" || lower == "pgm" || lower == "ppm";
    if (!narrow && lower != "pam") return desc;
    const PnmForm* kept = FormOf<PnmForm>(desc);
    auto form = std::make_shared<PnmForm>(kept != nullptr ? *kept : PnmForm());
    if (narrow) {
        form->bilevel = lower == "pbm";
        if (form->kind == PnmKind::Pam) form->kind = PnmKind::Binary;
    } else {
        form->kind = PnmKind::Pam;
    }
    desc.form = std::move(form);
    return desc;
}

}  // namespace images
