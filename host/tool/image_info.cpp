// What `fxhost info FILE` prints.
#include "image_info.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands.h"
#include "exif_block.h"
#include "exit_codes.h"
#include "formats.h"
#include "image_file.h"
#include "streams.h"

namespace fxhost {

namespace {

const char* UnitName(images::ResolutionUnit unit) {
    switch (unit) {
    case images::ResolutionUnit::Inch: return "pixels per inch";
    case images::ResolutionUnit::Centimetre: return "pixels per centimetre";
    case images::ResolutionUnit::None: break;
    }
    return "(aspect ratio only, no unit)";
}

std::string Samples(const images::ImageDesc& desc) {
    std::string text = images::DataTypeName(desc.dataType);
    if (desc.extraSamples == 1)
        text += " with alpha";
    else if (desc.extraSamples > 1)
        text += " with " + std::to_string(desc.extraSamples) + " extra samples";
    return text + ", " + images::DepthText(desc);
}

// How the file stores the page's colour, with the depth of what it stores
// ("palette of 16 colours, 4-bit"); "" when the reader says nothing.
std::string StoredLine(const images::ImageDesc& desc) {
    const images::StoredAs& s = desc.stored;
    if (s.colour.empty()) return s.bits > 0 ? std::to_string(s.bits) + "-bit" : std::string();
    return s.bits > 0 ? s.colour + ", " + std::to_string(s.bits) + "-bit" : s.colour;
}

// Reads the rest of the current page; false with the reason in the reader.
// 'twoLevel' tells whether every colour sample read was 0 or 255.
bool ReadPage(images::ImageReader& reader, bool* twoLevel) {
    const images::ImageDesc& desc = reader.Desc();
    std::vector<unsigned char> row(static_cast<std::size_t>(desc.width) * images::ColourSamples(desc.dataType));
    bool onlyEnds = true;
    for (int y = 0; y < desc.height; ++y) {
        if (!reader.ReadRow(row.data())) return false;
        for (std::size_t i = 0; i < row.size() && onlyEnds; ++i) onlyEnds = row[i] == 0 || row[i] == 255;
    }
    *twoLevel = onlyEnds;
    return true;
}

// The bytes of a page's samples at one bit each (a palette of two to
// eight colours takes 4 bits a pixel), row by row as files store them.
uint64_t OneBitBytes(const images::ImageDesc& desc) {
    const uint64_t bits = desc.dataType == FRM_DATATYPE_GREY ? 1 : 4;
    return (static_cast<uint64_t>(desc.width) * bits + 7) / 8 * static_cast<uint64_t>(desc.height);
}

// What "two-level:" says of a page whose colour samples were all 0 or 255
// ('twoLevel') or not.
std::string TwoLevelLine(const images::ImageDesc& desc, bool twoLevel) {
    if (desc.extraSamples > 0) return "no (it has alpha or extra samples)";
    if (images::IsBilevel(desc))
        return "yes, stored at 1 bit a sample (" + std::to_string(OneBitBytes(desc)) + " bytes of samples)";
    // Rows carry the nearest 8-bit value of a deeper sample, so 255 does
    // not tell that the sample was the largest value.
    if (desc.bitsPerSample > 8) return "not checked (16-bit samples)";
    if (!twoLevel) return "no";
    // The reader gives 8-bit rows whatever the file's depth (a 1-bit PNG
    // too), so the line gives both sizes rather than the file's.
    const uint64_t eight = static_cast<uint64_t>(desc.width) * desc.height * images::ColourSamples(desc.dataType);
    const std::string kind = desc.dataType == FRM_DATATYPE_GREY ? "at 1 bit" : "as a 4-bit palette";
    return "yes, every sample 0 or 255: " + std::to_string(eight) + " bytes of samples at 8 bits, " +
           std::to_string(OneBitBytes(desc)) + " " + kind;
}

std::string TextEntryLine(const images::TextEntry& e) {
    std::string line = e.keyword;
    if (e.international) {
        line += " (international";
        if (!e.language.empty()) line += ", " + e.language;
        line += e.compressed ? ", compressed)" : ")";
    } else if (e.compressed) {
        line += " (compressed)";
    }
    return line + ": " + std::to_string(e.text.size()) + " bytes";
}

void PrintMetadata(const images::Metadata& m) {
    if (m.resolution)
        std::printf("resolution: %g x %g %s\n", m.resolution->x, m.resolution->y, UnitName(m.resolution->unit));
    else
        std::printf("resolution: none\n");

    std::string blocks;
    auto add = [&](bool present, const char* name) {
        if (!present) return;
        if (!blocks.empty()) blocks += ", ";
        blocks += name;
    };
    bool descriptive = false;
    for (const std::string& value : m.descriptive) descriptive = descriptive || !value.empty();
    add(!m.icc.empty(), "ICC profile");
    add(!m.exif.empty(), "EXIF");
    add(!m.xmp.empty(), "XMP");
    add(!m.text.empty(), "text");
    add(descriptive, "descriptive tags");
    std::printf("blocks: %s\n", blocks.empty() ? "none" : blocks.c_str());

    if (!m.icc.empty()) std::printf("ICC profile: %zu bytes\n", m.icc.size());
    if (!m.exif.empty()) {
        images::ExifSummary summary;
        if (images::ReadExifSummary(m.exif.data(), m.exif.size(), &summary) && summary.orientation != 0)
            std::printf("EXIF: %zu bytes, orientation %d (%s)\n", m.exif.size(), summary.orientation,
                        images::OrientationText(summary.orientation));
        else
            std::printf("EXIF: %zu bytes\n", m.exif.size());
    }
    if (m.exif.empty() && m.orientation != 0)
        std::printf("orientation: %d (%s)\n", m.orientation, images::OrientationText(m.orientation));
    if (!m.xmp.empty()) std::printf("XMP: %zu bytes\n", m.xmp.size());
    for (const images::TextEntry& e : m.text) std::printf("text: %s\n", TextEntryLine(e).c_str());
    for (const images::DescriptiveField& f : images::kDescriptiveFields) {
        const std::string& value = m.Get(f.field);
        if (!value.empty()) std::printf("%s: %s\n", f.name, value.c_str());
    }
}

}  // namespace

int RunImageInfo(const std::string& given) {
    // Standard input and a named pipe are read once, into a temporary file,
    // as apply reads them.
    const std::string path = given == "-" ? std::string("standard input") : given;
    TempFile buffered;
    std::string readFrom = given;
    if (given == "-" || ReadableOnlyOnce(given)) {
        std::FILE* in = given == "-" ? stdin : std::fopen(given.c_str(), "rb");
        if (in == nullptr) {
            Complain("cannot read '" + path + "': " + std::strerror(errno));
            return kExitUnreadable;
        }
        std::string error;
        const bool copied = BufferInput(in, &buffered, &error);
        if (in != stdin) std::fclose(in);
        if (!copied) {
            Complain("cannot read '" + path + "': " + error);
            return kExitUnreadable;
        }
        readFrom = buffered.path;
    }
    images::Problem problem;
    std::unique_ptr<images::ImageReader> reader = images::OpenImage(readFrom, &problem);
    if (!reader) {
        Complain("cannot read '" + path + "': " + problem.text);
        return ExitFor(problem.fault);
    }
    bool twoLevel = false;
    if (!ReadPage(*reader, &twoLevel)) {
        Complain("cannot read '" + path + "': " + reader->Error().text);
        return ExitFor(reader->Error().fault);
    }
    // The first page's description and blocks; the reader moves on to later pages.
    const images::ImageDesc desc = reader->Desc();
    const std::string firstTwoLevel = TwoLevelLine(desc, twoLevel);
    // A later page that cannot be read ends the listing: what was read is
    // shown, then the page's reason, with its exit code.
    std::vector<std::string> later;
    bool pageFailed = false;
    while (!pageFailed && reader->NextPage()) {
        bool pageTwoLevel = false;
        if (!ReadPage(*reader, &pageTwoLevel)) {
            pageFailed = true;
            break;
        }
        const images::ImageDesc& page = reader->Desc();
        // How the page is stored goes on a line of its own after the page's.
        std::string stored;
        if (!page.stored.compression.empty()) stored += "compression: " + page.stored.compression;
        if (!StoredLine(page).empty()) stored += (stored.empty() ? "" : "; ") + ("stored: " + StoredLine(page));
        const std::string number = "page " + std::to_string(later.size() + 2);
        later.push_back(number + ": " + std::to_string(page.width) + " x " + std::to_string(page.height) + ", " +
                        Samples(page) + "; two-level: " + TwoLevelLine(page, pageTwoLevel) +
                        (stored.empty() ? std::string() : "\n" + number + " " + stored));
    }
    std::printf("file: %s\n", path.c_str());
    std::printf("type: %s\n", desc.format->name);
    std::printf("size: %d x %d\n", desc.width, desc.height);
    std::printf("pages: %d\n", reader->Pages());
    std::printf("samples: %s\n", Samples(desc).c_str());
    if (!desc.stored.compression.empty()) std::printf("compression: %s\n", desc.stored.compression.c_str());
    if (!StoredLine(desc).empty()) std::printf("stored: %s\n", StoredLine(desc).c_str());
    if (!desc.stored.sampleFormat.empty()) std::printf("sample format: %s\n", desc.stored.sampleFormat.c_str());
    std::printf("two-level: %s\n", firstTwoLevel.c_str());
    PrintMetadata(desc.metadata ? *desc.metadata : images::Metadata{});
    for (const std::string& page : later) std::printf("%s\n", page.c_str());
    if (reader->Error()) {
        std::fflush(stdout);
        std::string text = reader->Error().text;
        if (text.rfind("page ", 0) != 0 && later.size() + 2 <= static_cast<std::size_t>(reader->Pages()))
            text = "page " + std::to_string(later.size() + 2) + ": " + text;
        Complain("cannot read '" + path + "': " + text);
        return ExitFor(reader->Error().fault);
    }
    return kExitOk;
}

}  // namespace fxhost
