// The settings panel's patches as the module paints them, through the loaded
// module: for each data type every shown patch is its channel's colour inside
// a one-pixel black frame, on every pixel of its surface.
#include <gtest/gtest.h>

#include <vector>

#include "module/dialog/settings_host.h"
#include "platform/win32/testkit/capture.h"

namespace {

using settingstest::PatchId;

class PanelPatches : public settingstest::SettingsHost {};

TEST_F(PanelPatches, EachShownPatchIsItsColourInABlackFrame) {
    const struct {
        int dataType;
        std::vector<COLORREF> colours;  // the shown patches, from row 1
    } cases[] = {
        {0, {RGB(128, 128, 128)}},
        {1, {RGB(128, 128, 128)}},
        {3, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}},
        {4, {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)}},
        {2, {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)}},  // never coloured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataType);
        ASSERT_EQ(Begin(c.dataType, "0 50 50 50 50"), 1);
        win32::testkit::PaintAll();
        for (size_t row = 1; row <= c.colours.size(); ++row) {
            SCOPED_TRACE(row);
            HWND patch = Item(PatchId((int)row));
            ASSERT_TRUE(IsWindowVisible(patch));
            int width = 0, height = 0;
            std::vector<COLORREF> pixels = win32::testkit::SurfacePixels(patch, &width, &height);
            ASSERT_GT(width, 2);
            ASSERT_GT(height, 2);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                    ASSERT_EQ(pixels[y * width + x], frame ? RGB(0, 0, 0) : c.colours[row - 1]) << x << "," << y;
                }
        }
        module.endParms(&record);
    }
}

}  // namespace
