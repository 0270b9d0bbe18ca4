// The metadata record's conversions between formats: descriptive fields and
// PNG keywords, resolutions between units.
#include "metadata.h"

#include <algorithm>
#include <cmath>

namespace images {

// PNG's registered keywords for the same things; PageName has none.
const std::array<DescriptiveField, kDescriptiveCount> kDescriptiveFields = {{
    {Descriptive::ImageDescription, 270, "description", "Description"},
    {Descriptive::Artist, 315, "artist", "Author"},
    {Descriptive::Copyright, 33432, "copyright", "Copyright"},
    {Descriptive::DateTime, 306, "date", "Creation Time"},
    {Descriptive::DocumentName, 269, "document", "Title"},
    {Descriptive::PageName, 285, "page", nullptr},
}};

// An orientation of 0 stands for none given, and descriptive fields count only when one of them
// has text.
bool Metadata::Empty() const {
    return !resolution && icc.empty() && exif.empty() && xmp.empty() && text.empty() && orientation == 0 &&
           std::all_of(descriptive.begin(), descriptive.end(), [](const std::string& s) { return s.empty(); });
}

// Bytes 16 to 19 of an ICC header name the profile's colour space, padded with spaces. Only a
// known mismatch refuses: "GRAY" with 3 samples gives false, while a header too short to tell or
// another space, such as "Lab ", passes.
bool IccFitsImage(const std::vector<unsigned char>& icc, int colourSamples) {
    if (icc.size() < 20) return true;
    const std::string space(icc.begin() + 16, icc.begin() + 20);
    const int samples = space == "GRAY" ? 1 : space == "RGB " ? 3 : space == "CMYK" ? 4 : 0;
    return samples == 0 || samples == colourSamples;
}

// The match is exact, including case. The null check must come first, because PageName has no
// keyword and a string cannot be compared with a null pointer.
std::optional<Descriptive> DescriptiveForKeyword(const std::string& keyword) {
    for (const DescriptiveField& f : kDescriptiveFields)
        if (f.pngKeyword != nullptr && keyword == f.pngKeyword) return f.field;
    return std::nullopt;
}

// Existing text entries win: an Artist is appended as "Author" only when no entry has that
// keyword. PageName is never added.
std::vector<TextEntry> TextWithDescriptive(const Metadata& metadata) {
    std::vector<TextEntry> text = metadata.text;
    for (const DescriptiveField& f : kDescriptiveFields) {
        const std::string& value = metadata.Get(f.field);
        if (value.empty() || f.pngKeyword == nullptr) continue;
        bool present = std::any_of(metadata.text.begin(), metadata.text.end(),
                                   [&](const TextEntry& e) { return e.keyword == f.pngKeyword; });
        if (present) continue;
        TextEntry entry;
        entry.keyword = f.pngKeyword;
        entry.text = value;
        text.push_back(std::move(entry));
    }
    return text;
}

// The opposite direction and the opposite priority: a filled descriptive field stays, and text
// only fills empty ones. Of several entries with one keyword, the first that is not empty is used.
std::array<std::string, kDescriptiveCount> DescriptiveWithText(const Metadata& metadata) {
    std::array<std::string, kDescriptiveCount> fields = metadata.descriptive;
    for (const TextEntry& entry : metadata.text) {
        std::optional<Descriptive> field = DescriptiveForKeyword(entry.keyword);
        if (!field) continue;
        // The enum value is the array index, so the values of Descriptive must stay within 0 to
        // kDescriptiveCount - 1.
        std::string& value = fields[static_cast<std::size_t>(*field)];
        if (value.empty()) value = entry.text;
    }
    return fields;
}

// Both axes must be in range, or there is no resolution at all; one good value is not kept alone.
std::optional<Resolution> MakeResolution(double x, double y, ResolutionUnit unit) {
    auto fits = [](double v) { return v >= kLeastResolution && v <= kMostResolution; };  // false for NaN
    if (!fits(x) || !fits(y)) return std::nullopt;
    Resolution r;
    r.x = x;
    r.y = y;
    r.unit = unit;
    return r;
}

// 72 per inch gives about 2834.65. Without a unit there is no physical size, and the result is 0.
double PixelsPerMetre(double perUnit, ResolutionUnit unit) {
    switch (unit) {
    case ResolutionUnit::Inch: return perUnit / 0.0254;
    case ResolutionUnit::Centimetre: return perUnit * 100.0;
    case ResolutionUnit::None: break;
    }
    return 0;
}

// Rounds and clamps to 1..0x7fffffff: 72 per inch becomes 2835, and a missing unit becomes 1. The
// bounds are tested before the cast, which is undefined for a double out of range.
uint32_t WholePixelsPerMetre(double perUnit, ResolutionUnit unit) {
    const double r = std::round(PixelsPerMetre(perUnit, unit));
    if (!(r >= 1)) return 1;
    return r > 0x7fffffff ? 0x7fffffffu : static_cast<uint32_t>(r);
}

namespace {

// When the units differ, one must be Inch and the other Centimetre; None has no conversion and may
// only be passed as both.
double InUnit(double perUnit, ResolutionUnit from, ResolutionUnit to) {
    if (from == to) return perUnit;
    return to == ResolutionUnit::Inch ? perUnit * 2.54 : perUnit / 2.54;
}

// How far rounding moves a value, relative to it.
double RoundingError(double v) { return v > 0 ? std::fabs(std::round(v) - v) / v : 1.0; }

// Clamps to 1..most, so a density never becomes 0.
unsigned Whole(double v, unsigned most) {
    double r = std::round(v);
    if (!(r >= 1)) return 1;  // also catches NaN
    return r > most ? most : static_cast<unsigned>(r);
}

}  // namespace

// Picks the unit in which whole numbers lose least. 118.11 per centimetre is off by about 0.1%
// when rounded to 118, but is 299.9994 per inch, so the result is 300 per inch. A tie keeps the
// original unit, and a resolution without a unit is only rounded.
WholeDensity ToWholeDensity(const Resolution& resolution, unsigned most) {
    WholeDensity d;
    d.unit = resolution.unit;
    if (resolution.unit != ResolutionUnit::None) {
        const ResolutionUnit other =
            resolution.unit == ResolutionUnit::Inch ? ResolutionUnit::Centimetre : ResolutionUnit::Inch;
        double own = RoundingError(resolution.x) + RoundingError(resolution.y);
        double alt = RoundingError(InUnit(resolution.x, resolution.unit, other)) +
                     RoundingError(InUnit(resolution.y, resolution.unit, other));
        if (alt < own) d.unit = other;
    }
    // Converts from the original values, so rounding happens once; the cap is applied after the
    // unit is chosen and plays no part in the choice.
    d.x = Whole(InUnit(resolution.x, resolution.unit, d.unit), most);
    d.y = Whole(InUnit(resolution.y, resolution.unit, d.unit), most);
    return d;
}

}  // namespace images
