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

// The frame byte that feeds each level: RGB rows are stored blue, green, red.
int ByteForLevel(FRMDATATYPE dataType, int level) { return dataType == FRM_DATATYPE_RGB ? 2 - level : level; }

}  // namespace

// Empties fallback before asking the method, so a reused string never carries an earlier channel's
// reason.
int LevelForHistogram(ThresholdMethod method, const Histogram& histogram, std::string* fallback) {
    fallback->clear();
    if (std::optional<int> t = MethodThreshold(method, histogram)) return LevelForCutOff(*t + 1);
    int distinct = 0;
    // Counts the values that occur, not the pixels: 500 pixels at 0 and 3 at 255 make distinct 2.
    for (uint64_t count : histogram) distinct += count != 0;
    if (distinct == 0) {
        *fallback = "no pixels counted; level 50";
        return 50;
    }
    if (distinct == 1) {
        *fallback = "one value only; level 50";
        return 50;
    }
    // Only 'minimum' has no answer for two values or more.
    *fallback = "no two peaks; Otsu's level";
    // Dereferenced unchecked, which relies on Otsu's method answering whenever two values occur;
    // the returns above keep the other cases out.
    return LevelForCutOff(*OtsuThreshold(histogram) + 1);
}

// Reads image and mask in step, one row of each per turn. A failed read returns before chosen is
// touched.
int ChooseLevels(images::ImageReader& reader, const PixelRect& area, images::ImageReader* mask, ThresholdMethod method,
                 const std::string& shown, AutoLevels* chosen, std::string* error) {
    const images::ImageDesc& desc = reader.Desc();
    const int samples = images::ColourSamples(desc.dataType);
    std::vector<Histogram> histograms(samples);
    for (auto& h : histograms) h.fill(0);
    std::vector<unsigned char> row(static_cast<std::size_t>(desc.width) * samples);
    // Stays all 1 without a mask; with one, each row read overwrites it.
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
        // Skipped only after both reads, since rows arrive in sequence and the two images must
        // stay aligned. The area's edges are inclusive.
        if (y < area.top || y > area.bottom) continue;
        // A mask value of 128 adds 128 to the pixel's bin in every channel, and 0 adds nothing.
        for (int x = area.left; x <= area.right; ++x)
            for (int s = 0; s < samples; ++s)
                histograms[s][row[static_cast<std::size_t>(x) * samples + s]] += weights[x];
    }
    Levels levels;
    levels.locked = 0;
    std::string report;
    chosen->channels.clear();
    const int used = desc.dataType == FRM_DATATYPE_GREY ? 1 : samples;
    for (int level = 0; level < used; ++level) {
        ChannelReport channel;
        channel.channel = ChannelName(desc.dataType, level);
        // For RGB, level 0 (red) takes histogram 2, because the histograms follow the stored byte
        // order.
        channel.level = LevelForHistogram(method, histograms[ByteForLevel(desc.dataType, level)], &channel.fallback);
        // Worked back from the level, so it can differ from the method's t + 1 when no level hits
        // that exactly.
        channel.cutOff = CutOffForLevel(channel.level);
        levels.level[level] = channel.level;
        if (!report.empty()) report += ", ";
        report += channel.channel + " " + std::to_string(channel.level) + " (cut-off " +
                  std::to_string(*channel.cutOff) + (channel.fallback.empty() ? "" : "; " + channel.fallback) + ")";
        chosen->channels.push_back(channel);
    }
    // Grey yields one level, copied to every entry so that none is left unset.
    if (used == 1) {
        levels.level.fill(levels.level[0]);
        levels.locked = 1;
    }
    chosen->params = FormatParams(levels);
    chosen->report = method == ThresholdMethod::Otsu ? report : std::string(MethodRow(method).name) + ": " + report;
    return kExitOk;
}

}  // namespace fxhost
