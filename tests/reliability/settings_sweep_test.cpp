// Every GlobalAlloc of the settings phase as a host runs it, failed in turn:
// the panel opens with its parameters or not at all, the user's edits reach
// the string a host reads back or that read reports failure, and ending the
// phase leaves no panel, no class, no block and no GDI object behind. Then
// registration, which must write its keys whatever the allocator does.
#include <gtest/gtest.h>

#include <string>

#include "alloc_sweep.h"
#include "module/dialog/settings_host.h"
#include "platform/win32/testkit/registry_kit.h"

namespace {

using reliability::SweepAllocations;
using settingstest::SliderId;

class SettingsSweep : public settingstest::SettingsHost {
protected:
    bool ClassExists(const char* name) {
        WNDCLASSA info;
        return GetClassInfoA(module.handle, name, &info) != 0;
    }

    // Begin, drag slider 1, click the lock box, read the parameters, end.
    int Sequence(int dataType, bool faulted, std::string* cleanResult) {
        int failures = 0;
        const int begun = Begin(dataType, "0 10 20 30 40");
        if (!begun) {
            ++failures;
            EXPECT_EQ(panel, nullptr) << "no panel without its record or its template";
        } else {
            EXPECT_NE(panel, nullptr);
        }
        if (panel) {
            DragSlider(1, 70);
            win32::testkit::Click(Item(IDC_LOCK));
        }
        char* text = module.getParms(&record);
        if (!text) {
            ++failures;
        } else {
            std::string params = text;
            HGLOBAL handle = GlobalHandle(text);
            GlobalUnlock(handle);
            GlobalFree(handle);
            if (!faulted)
                *cleanResult = params;
            else if (panel)
                EXPECT_EQ(params, *cleanResult) << "the edits reach the parameter string";
            else
                EXPECT_EQ(params, "0 10 20 30 40") << "without a panel the parameters stay as given";
        }
        EXPECT_EQ(module.endParms(&record), 1);
        EXPECT_EQ(record.params, nullptr);
        EXPECT_EQ(FindPanel(), nullptr);
        EXPECT_FALSE(IsWindow(panel));
        EXPECT_FALSE(ClassExists("patch"));
        panel = nullptr;
        return failures;
    }
};

TEST_F(SettingsSweep, EveryDataTypesPanel) {
    for (int dataType : {0, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "data type " << dataType);
        std::string clean;
        long points =
            SweepAllocations("settings phase", [&](bool faulted) { return Sequence(dataType, faulted, &clean); });
        EXPECT_GE(points, 3) << "the record, the template and the returned string at least";
        EXPECT_NE(clean.find("70"), std::string::npos) << clean;
    }
}

TEST_F(SettingsSweep, ASecondBeginWhileThePanelShows) {
    // While the first panel shows, the second FXBeginParms returns 0 by
    // design (the patch class is still registered); its record gets
    // parameters unless their block fails.
    static ParmsRecord second;
    long points = SweepAllocations("second settings phase", [&](bool) {
        int failures = 0;
        if (!Begin(3, "0 10 20 30 40")) ++failures;
        HWND first = panel;
        NewRecord(&second, 3);
        const int again = module.beginParms(&second, "1 5 5 5 5");
        if (first) {
            EXPECT_EQ(again, 0);
            EXPECT_EQ(FindPanel(), first) << "the panel stays as it was";
        } else {
            EXPECT_EQ(again != 0, FindPanel() != nullptr) << "without a first panel the second opens its own";
        }
        if (!second.params) ++failures;
        char* text = module.getParms(&second);
        if (!text) {
            ++failures;
        } else {
            EXPECT_STREQ(text, "1 5 5 5 5");
            HGLOBAL handle = GlobalHandle(text);
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
        EXPECT_EQ(module.endParms(&second), 1);
        EXPECT_EQ(second.params, nullptr);
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(FindPanel(), nullptr);
        EXPECT_EQ(module.endParms(&record), 1);
        EXPECT_EQ(record.params, nullptr);
        EXPECT_EQ(FindPanel(), nullptr);
        panel = nullptr;
        return failures;
    });
    EXPECT_GE(points, 4) << "two records, the template and the returned string";
}

TEST_F(SettingsSweep, RegistrationWritesItsKeysWhateverTheAllocatorDoes) {
    auto registerServer = module.registerServer;
    ASSERT_NE(registerServer, nullptr);
    win32::testkit::ClearRegistry();
    win32::testkit::ClearAllocFaults();
    EXPECT_EQ(registerServer(), 0);
    const long points = win32::testkit::GlobalAllocCalls();
    EXPECT_EQ(points, 0) << "registration needs no global memory";
    const std::string before = win32::testkit::ExportRegistry();
    EXPECT_NE(before.find("Threshold"), std::string::npos) << before;
    win32::testkit::ClearRegistry();
    win32::testkit::FailGlobalAllocAt(1, true);
    EXPECT_EQ(registerServer(), 0);
    win32::testkit::ClearAllocFaults();
    EXPECT_EQ(win32::testkit::ExportRegistry(), before) << "the same keys and values with every allocation failing";
    EXPECT_EQ(win32::testkit::OpenRegistryKeys(), 0u);
    std::printf("[ sweep    ] registration: %ld allocation points\n", points);
}

}  // namespace
