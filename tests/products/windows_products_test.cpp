// The Windows products from inside a Windows program, under Wine: the real
// threshold.dll loaded with LoadLibraryA and GetProcAddress, its run phase
// over every value of every channel, its settings phase in the system's own
// windows, and the codecs' round trips through the cross-built libraries.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effect_module.h"
#include "formats.h"
#include "frame_run.h"
#include "image_file.h"
#include "levels.h"
#include "settings_action.h"
#include "settings_session.h"

namespace {

std::string TempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return folder;
}

TEST(ThresholdDll, LoadsWithEveryEntryPoint) {
    fxhost::EffectModule module;
    std::string error;
    ASSERT_TRUE(module.Load(fxhost::DefaultModulePath(), &error)) << error;
    EXPECT_TRUE(module.HasSettingsPhase());
    EXPECT_NE(module.registerServer, nullptr);
    EXPECT_NE(module.path.find("threshold.dll"), std::string::npos);
}

// Every value 0 to 255 in every channel, each channel at its own level: a
// value becomes 255 exactly when it is at or above its level's cut-off.
TEST(ThresholdDll, RunPhaseCutsEveryValueAtItsLevel) {
    fxhost::EffectModule module;
    std::string error;
    ASSERT_TRUE(module.Load(fxhost::DefaultModulePath(), &error)) << error;
    const int levels[4] = {10, 40, 70, 95};
    const std::string params = "0 10 40 70 95";
    for (FRMDATATYPE type : {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK}) {
        preview::Pixels source, result;
        source.width = 256;
        source.height = 2;
        source.dataType = type;
        const int samples = source.Samples();
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < 256; ++x)
                for (int s = 0; s < samples; ++s) source.bytes.push_back(static_cast<unsigned char>(x));
        result = source;
        ASSERT_TRUE(preview::RunOnPixels(module, params, source, &result)) << images::DataTypeName(type);
        for (int x = 0; x < 256; ++x)
            for (int s = 0; s < samples; ++s) {
                // RGB rows are stored blue, green, red; levels go red, green, blue.
                const int level = levels[type == FRM_DATATYPE_RGB ? 2 - s : s];
                const int expected = x >= fxhost::CutOffForLevel(level) ? 255 : 0;
                ASSERT_EQ(result.bytes[static_cast<std::size_t>(x) * samples + s], expected)
                    << images::DataTypeName(type) << " value " << x << " sample " << s;
            }
    }
}

// The panel in a window of the system's, moved as a user would; the same
// actions give the Linux build these strings (locking takes the first level).
TEST(ThresholdDll, SettingsPhaseInTheSystemsWindows) {
    const struct {
        fxhost::SettingsAction::Kind kind;
        const char* what;
        const char* params;
    } cases[] = {
        {fxhost::SettingsAction::Drag, "1=60", "0 60 20 30 40"},
        {fxhost::SettingsAction::Key, "2=right", "0 10 21 30 40"},
        {fxhost::SettingsAction::Click, "lock", "1 10 10 10 10"},
    };
    for (const auto& c : cases) {
        fxhost::SettingsSession session;
        std::string error;
        ASSERT_EQ(session.LoadModule("", &error), 0) << error;
        ASSERT_EQ(session.BeginPanel(FRM_DATATYPE_RGB, "0 10 20 30 40", &error), 0) << error;
        fxhost::SettingsAction action;
        ASSERT_TRUE(fxhost::ParseSettingsAction(c.kind, c.what, &action, &error)) << error;
        ASSERT_EQ(session.Act(action, &error), 0) << error;
        EXPECT_EQ(session.Params(), c.params) << c.what;
    }
}

// Lossless types give back every sample written; JPEG gives the size and type.
TEST(Codecs, RoundTripsThroughTheCrossBuiltLibraries) {
    const struct {
        const char* format;
        FRMDATATYPE type;
        bool exact;
    } cases[] = {
        {"png", FRM_DATATYPE_GREY, true},  {"png", FRM_DATATYPE_RGB, true},   {"tiff", FRM_DATATYPE_GREY, true},
        {"tiff", FRM_DATATYPE_RGB, true},  {"tiff", FRM_DATATYPE_CMYK, true}, {"bmp", FRM_DATATYPE_RGB, true},
        {"webp", FRM_DATATYPE_RGB, true},  {"pnm", FRM_DATATYPE_RGB, true},   {"jpeg", FRM_DATATYPE_CMYK, false},
        {"jpeg", FRM_DATATYPE_RGB, false},
    };
    const int width = 97, height = 41;
    for (const auto& c : cases) {
        const images::Format& format = images::FindFormat(c.format);
        const std::string path = TempFolder() + "fxhost-round-trip." + format.Extension();
        images::ImageDesc desc;
        desc.width = width;
        desc.height = height;
        desc.dataType = c.type;
        const int samples = images::ColourSamples(c.type);
        std::vector<unsigned char> written(static_cast<std::size_t>(width) * height * samples);
        for (std::size_t i = 0; i < written.size(); ++i)
            written[i] = static_cast<unsigned char>((i * 37 + i / 91) & 255);
        images::Problem problem;
        {
            std::unique_ptr<images::ImageWriter> writer = images::CreateImage(path, format, desc, nullptr, &problem);
            ASSERT_NE(writer, nullptr) << c.format << ": " << problem.text;
            for (int y = 0; y < height; ++y)
                ASSERT_TRUE(writer->WriteRow(written.data() + static_cast<std::size_t>(y) * width * samples))
                    << c.format;
            ASSERT_TRUE(writer->Finish()) << c.format;
        }
        std::unique_ptr<images::ImageReader> reader = images::OpenImage(path, &problem);
        ASSERT_NE(reader, nullptr) << c.format << ": " << problem.text;
        ASSERT_EQ(reader->Desc().width, width) << c.format;
        ASSERT_EQ(reader->Desc().height, height) << c.format;
        ASSERT_EQ(reader->Desc().dataType, c.type) << c.format;
        std::vector<unsigned char> row(static_cast<std::size_t>(width) * samples);
        for (int y = 0; y < height; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << c.format << " row " << y;
            if (c.exact) {
                ASSERT_EQ(
                    0, std::memcmp(row.data(), written.data() + static_cast<std::size_t>(y) * row.size(), row.size()))
                    << c.format << " " << images::DataTypeName(c.type) << " row " << y;
            }
        }
        reader.reset();
        std::remove(path.c_str());
    }
}

}  // namespace
