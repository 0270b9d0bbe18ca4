// How a PNM file stores its image, as the PNM reader finds it and the PNM
// writer keeps it: its form (binary, plain text or PAM), whether it holds
// black and white only, and its maxval; and what a file's name asks of it.
#pragma once

#include <string>

#include "image_file.h"

namespace images {

// The forms of PNM file: binary (P4, P5, P6), plain text (P1, P2, P3) and PAM (P7).
enum class PnmKind { Binary, Plain, Pam };

struct PnmForm final : FileForm {
    PnmKind kind = PnmKind::Binary;
    bool bilevel = false;  // a PBM, or a PAM of black and white
    int maxval = 0;        // the file's maxval; 0: the full range of the depth

    bool Bilevel() const override { return bilevel; }
    // " (maxval N)" unless bilevel.
    std::string DepthNote() const override;
};

// The PNM row's NameDesc (formats.h): a .pbm name asks for black and white,
// .pgm and .ppm for PGM and PPM rather than PAM, .pam for PAM.
ImageDesc PnmDescForName(const std::string& name, ImageDesc desc);

}  // namespace images
