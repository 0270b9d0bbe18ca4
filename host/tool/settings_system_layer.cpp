// fxhost settings over the headless layer: its driver sets the display,
// drives the input routing and flushes paints; its live-host interface
// answers message boxes and reads what a window shows.
#include "settings_help_box.h"
#include "settings_system.h"
#include "win32/driver.h"
#include "win32/live.h"

namespace fxhost::settings_system {

namespace {

namespace driver = win32::driver;

std::vector<ShownBox> recorded;

// Each box the panel asks for, answered with its first button as a user who
// only reads it would.
int Record(void*, HWND, const char* text, const char* caption, UINT flags) {
    ShownBox box;
    box.caption = caption != nullptr ? caption : "";
    box.text = text != nullptr ? text : "";
    recorded.push_back(box);
    return win32::live::FirstButtonAnswer(flags);
}

}  // namespace

const DWORD kHostWindowExStyle = 0;

bool SetDpi(int dpi) { return driver::SetLogicalDpi(dpi); }
int Dpi() { return driver::LogicalDpi(); }
std::string DpiChoices() { return "give 96, 120 or 144"; }

POINT ThumbCenter(HWND slider) { return driver::ThumbCenter(slider); }
POINT PointForPosition(HWND slider, int position) { return driver::PointForPosition(slider, position); }
void MouseDown(HWND control, int x, int y) { driver::MouseDown(control, x, y); }
void MouseMove(HWND control, int x, int y) { driver::MouseMove(control, x, y); }
void MouseUp(HWND control, int x, int y) { driver::MouseUp(control, x, y); }
void PressKey(UINT key) { driver::PressKey(key); }
void Click(HWND control) { driver::Click(control); }
void ForgetLastClick() { driver::ForgetLastClick(); }

void StartRecordingBoxes() {
    recorded.clear();
    win32::live::SetMessageBoxHandler(&Record, nullptr);
}

std::vector<ShownBox> StopRecordingBoxes() {
    win32::live::SetMessageBoxHandler(nullptr, nullptr);
    return std::move(recorded);
}

bool DrawBox(ShownBox* box) {
    if (!box->pixels.empty()) return true;
    return DrawHelpBox(box->caption, box->text, &box->pixels, &box->width, &box->height);
}

std::vector<COLORREF> Picture(HWND window, int* width, int* height) {
    driver::PaintAll(window);
    return win32::live::ReadWindow(window, width, height);
}

}  // namespace fxhost::settings_system
