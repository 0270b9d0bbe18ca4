// Levels from the image's own histograms.
#include "auto_levels.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "exit_codes.h"
#include "image_file.h"
#include "levels.h"
#include "region.h"

namespace fxhost {

namespace {

const char* ChannelName(FRMDATATYPE dataType, int level) {
    static const char* const rgb[] = {"red", "green", "blue", "black"};
    static const char* const cmyk[] = {"cyan", "magenta", "yellow", "black"};
    if (dataType == FRM_DATATYPE_GREY) return "grey";
    return dataType == FRM_DATATYPE_CMYK ? cmyk[level] : rgb[level];
}

// The frame byte that feeds each level: RGB rows are stored blue, green, red.
int ByteForLevel(FRMDATATYPE dataType, int level) { return dataType == FRM_DATATYPE_RGB ? 2 - level : level; }

}  // namespace

int ChooseLevels(images::ImageReader& reader, const PixelRect& area, images::ImageReader* mask,
                 const std::string& shown, AutoLevels* chosen, std::string* error) {
    const images::ImageDesc& desc = reader.Desc();
    const int samples = images::ColourSamples(desc.dataType);
    std::vector<std::array<uint64_t, 256>> histograms(samples);
    for (auto& h : histograms) h.fill(0);
    std::vector<unsigned char> row(static_cast<std::size_t>(desc.width) * samples);
    std::vector<unsigned char> weights(static_cast<std::size_t>(desc.width), 1);
    for (int y = 0; y < desc.height; ++y) {
        if (!reader.ReadRow(row.data())) {
            *error = "cannot read " + shown + ": " + reader.Error().text;
            return ExitFor(reader.Error().fault);
        }
        if (mask != nullptr && !mask->ReadRow(weights.data())) {
            *error = "cannot read the mask: " + mask->Error().text;
            return ExitFor(mask->Error().fault);
        }
        if (y < area.top || y > area.bottom) continue;
        for (int x = area.left; x <= area.right; ++x)
            for (int s = 0; s < samples; ++s)
                histograms[s][row[static_cast<std::size_t>(x) * samples + s]] += weights[x];
    }
    Levels levels;
    levels.locked = 0;
    std::string report;
    const int used = desc.dataType == FRM_DATATYPE_GREY ? 1 : samples;
    for (int level = 0; level < used; ++level) {
        std::optional<int> cut = OtsuCutOff(histograms[ByteForLevel(desc.dataType, level)]);
        levels.level[level] = cut ? LevelForCutOff(*cut) : 50;
        if (!report.empty()) report += ", ";
        report += std::string(ChannelName(desc.dataType, level)) + " " + std::to_string(levels.level[level]);
        report += cut ? " (cut-off " + std::to_string(CutOffForLevel(levels.level[level])) + ")" : " (one value only)";
    }
    if (used == 1) {
        levels.level.fill(levels.level[0]);
        levels.locked = 1;
    }
    chosen->params = FormatParams(levels);
    chosen->report = report;
    return kExitOk;
}

}  // namespace fxhost
