// A host for the settings phase, as an editor would be one: the built module
// loaded by the host's loader and driven through its exports, a top-level
// frame window, and inside it the host window that receives the panel.
//
//   class MyTest : public settingstest::SettingsHost {};
//   ASSERT_EQ(Begin(3, "0 10 20 30 40"), 1);
//   DragSlider(2, 30);
//   EXPECT_EQ(Params(), "0 10 30 30 40");
//
// The fixture ends an open settings phase, destroys its windows, unloads the
// module and checks that no global memory block was left behind.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect_module.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/input_kit.h"
#include "platform/win32/testkit/message_boxes.h"
#include "platform/win32/testkit/trackbar_kit.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"

namespace settingstest {

inline HINSTANCE HostInstance() { return reinterpret_cast<HINSTANCE>(0x7300); }

// Controls of row 1 to 4.
inline int SliderId(int row) { return kPanelRows[row - 1].slider; }
inline int ValueId(int row) { return kPanelRows[row - 1].value; }
inline int PatchId(int row) { return kPanelRows[row - 1].patch; }

class SettingsHost : public ::testing::Test {
protected:
    void SetUp() override {
        blocks = win32::testkit::LiveGlobalBlocks();
        win32::testkit::ClearMessageBoxes();
        std::string error;
        ASSERT_TRUE(module.Load(BuiltModulePath(), &error)) << error;
        ASSERT_TRUE(module.beginParms && module.getParms && module.endParms && module.dlgProc);

        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.hInstance = HostInstance();
        hostClass.lpszClassName = "fxtesthost";
        RegisterClassA(&hostClass);
        frame = CreateWindowExA(0, "fxtesthost", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                HostInstance(), nullptr);
        host = CreateWindowExA(0, "fxtesthost", "host", WS_CHILD | WS_VISIBLE, 20, 20, 300, 320, frame, nullptr,
                               HostInstance(), nullptr);
        ASSERT_TRUE(frame && host);
        NewRecord(&record, 3);
    }
    void TearDown() override {
        if (module.handle) {
            module.endParms(&record);
            for (ParmsRecord* other : others) module.endParms(other);
        }
        win32::testkit::ClearAllocFaults();
        ReleaseCapture();
        SetFocus(nullptr);
        if (IsWindow(frame)) DestroyWindow(frame);
        UnregisterClassA("fxtesthost", HostInstance());
        module.Unload();
        win32::testkit::ClearMessageBoxes();
        EXPECT_EQ(win32::testkit::LiveGlobalBlocks(), blocks) << "a block leaked";
    }

    // A record as the host fills it: the host window, the data type, the font.
    // At 12 points the sliders are long enough for the mouse to reach every
    // one of their 101 positions.
    void NewRecord(ParmsRecord* r, int dataType, const char* face = "Sans", uint16_t points = 12) {
        std::memset(r, 0, sizeof *r);
        r->parentWindow = host;
        r->dataType = static_cast<FRMDATATYPE>(dataType);
        std::strncpy(r->fontFace, face, sizeof r->fontFace);
        r->fontSize = points;
    }

    // FXBeginParms on the fixture's record with 'dataType'; finds the panel.
    int Begin(int dataType, const char* parameters) {
        record.dataType = static_cast<FRMDATATYPE>(dataType);
        int result = module.beginParms(&record, parameters);
        panel = FindPanel();
        return result;
    }
    HWND FindPanel() const {
        for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64];
            if (GetClassNameA(child, name, sizeof name) && std::strcmp(name, "#32770") == 0) return child;
        }
        return nullptr;
    }

    // FXGetParms as a host takes it: the string is the host's to free.
    std::string Params(ParmsRecord* r = nullptr) {
        char* text = module.getParms(r ? r : &record);
        if (!text) return "(null)";
        std::string copy = text;
        HGLOBAL handle = GlobalHandle(text);
        GlobalUnlock(handle);
        GlobalFree(handle);
        return copy;
    }

    HWND Item(int id) const { return GetDlgItem(panel, id); }
    std::string Text(int id) const {
        char text[300] = "";
        GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    LRESULT Position(int row) const { return SendMessageA(Item(SliderId(row)), TBM_GETPOS, 0, 0); }

    // Drags slider 'row's thumb to 'position' with the mouse.
    void DragSlider(int row, LONG position) {
        HWND slider = Item(SliderId(row));
        POINT from = win32::testkit::ThumbCenter(slider);
        POINT to = win32::testkit::PointForPosition(slider, position);
        win32::testkit::MouseDown(slider, from.x, from.y);
        win32::testkit::MouseMove(slider, to.x, to.y);
        win32::testkit::MouseUp(slider, to.x, to.y);
        win32::testkit::ForgetLastClick();
    }
    // Gives slider 'row' the focus and presses 'key' on it.
    void KeyOnSlider(int row, UINT key) {
        SetFocus(Item(SliderId(row)));
        win32::testkit::PressKey(key);
    }

    fxhost::EffectModule module;
    HWND frame = nullptr;
    HWND host = nullptr;
    HWND panel = nullptr;
    ParmsRecord record{};
    std::vector<ParmsRecord*> others;  // further records a test began with, ended at tear-down
    size_t blocks = 0;
};

}  // namespace settingstest
