// fxhost settings: a host window, the module's panel inside it, scripted
// user actions, the parameter string and a picture of the panel.
#include "settings_command.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "commands.h"
#include "effect_module.h"
#include "exit_codes.h"
#include "image_file.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"
#include "settings_help_box.h"

#ifndef _WIN32
#include "platform/win32/testkit/capture.h"
#include "platform/win32/testkit/display.h"
#include "platform/win32/testkit/input_kit.h"
#include "platform/win32/testkit/message_boxes.h"
#include "platform/win32/testkit/trackbar_kit.h"
#endif

namespace fxhost {

const char* const kSettingsFontFace = "MS Sans Serif";

namespace {

const std::map<std::string, unsigned> kKeys = {
    {"left", VK_LEFT},    {"right", VK_RIGHT},   {"up", VK_UP},     {"down", VK_DOWN},
    {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"home", VK_HOME}, {"end", VK_END},
};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "N" of "N=REST" as a slider number 1 to 4; false otherwise.
bool ReadRow(const std::string& text, int* row, std::string* rest) {
    std::size_t equals = text.find('=');
    if (equals != 1 || text[0] < '1' || text[0] > '4') return false;
    *row = text[0] - '0';
    *rest = text.substr(equals + 1);
    return true;
}

bool ReadPosition(const std::string& text, int* position) {
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return false;
    *position = value;
    return true;
}

}  // namespace

bool ParseSettingsAction(SettingsAction::Kind kind, const std::string& text, SettingsAction* action,
                         std::string* error) {
    SettingsAction parsed;
    parsed.kind = kind;
    parsed.what = text;
    std::string rest;
    switch (kind) {
    case SettingsAction::Drag:
        if (!ReadRow(text, &parsed.row, &rest) || !ReadPosition(rest, &parsed.position)) {
            *error = "--drag " + text + ": give N=POS, a slider 1 to 4 and a position 0 to 100";
            return false;
        }
        break;
    case SettingsAction::Key: {
        auto key = ReadRow(text, &parsed.row, &rest) ? kKeys.find(Lower(rest)) : kKeys.end();
        if (key == kKeys.end()) {
            *error = "--key " + text +
                     ": give N=KEY, a slider 1 to 4 and one of Left, Right, Up, Down, PageUp, "
                     "PageDown, Home, End";
            return false;
        }
        parsed.key = key->second;
        break;
    }
    case SettingsAction::Click:
        if (Lower(text) != "lock" && Lower(text) != "help") {
            *error = "--click " + text + ": give lock or help";
            return false;
        }
        parsed.what = Lower(text);
        break;
    }
    *action = parsed;
    return true;
}

#ifdef _WIN32

int RunSettings(const SettingsOptions&) {
    Complain("settings needs the headless window layer and runs only on the systems that use it");
    return kExitUsage;
}

#else

namespace {

namespace kit = win32::testkit;
namespace fs = std::filesystem;

const char kHostClass[] = "fxhostwindow";
// Large enough for the panel at any face the host gives it; the window is
// fitted to the panel once it exists.
const int kHostStartSize = 400;

std::string ImagesOf(FRMDATATYPE dataType) { return std::string(images::DataTypeName(dataType)) + " images"; }

// The host window, its class and the settings phase, closed in one place.
struct SettingsSession {
    EffectModule module;
    HWND host = nullptr;
    HWND panel = nullptr;
    ParmsRecord record{};
    bool begun = false;

    ~SettingsSession() {
        if (begun) module.endParms(&record);
        if (host != nullptr) DestroyWindow(host);
        UnregisterClassA(kHostClass, nullptr);
    }
};

bool OpenHost(SettingsSession* s) {
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    s->host = CreateWindowExA(0, kHostClass, "fxhost settings", WS_POPUP | WS_VISIBLE, 0, 0, kHostStartSize,
                              kHostStartSize, nullptr, nullptr, nullptr, nullptr);
    return s->host != nullptr;
}

// The control an action works on, when the panel shows it enabled.
HWND Target(const SettingsSession& s, const SettingsAction& a, FRMDATATYPE dataType, std::string* error) {
    int id = a.kind == SettingsAction::Click ? (a.what == "lock" ? IDC_LOCK : IDC_TITLE) : kPanelRows[a.row - 1].slider;
    HWND control = GetDlgItem(s.panel, id);
    std::string name = "slider ";
    if (a.kind == SettingsAction::Click)
        name = a.what == "lock" ? "the lock box" : "the title button";
    else
        name += std::to_string(a.row);
    if (control == nullptr || !IsWindowVisible(control)) {
        *error = name + " is not shown for " + ImagesOf(dataType);
        return nullptr;
    }
    if (!IsWindowEnabled(control)) {
        *error = name + " is disabled for " + ImagesOf(dataType);
        return nullptr;
    }
    return control;
}

LRESULT SliderPosition(HWND slider) { return SendMessageA(slider, TBM_GETPOS, 0, 0); }

// Drags the thumb to the position. A short slider has fewer pixels than
// positions; the last steps are then taken with the arrow keys, as a user
// would finish the job.
void Drag(HWND slider, int position) {
    POINT from = kit::ThumbCenter(slider);
    POINT to = kit::PointForPosition(slider, position);
    kit::MouseDown(slider, from.x, from.y);
    kit::MouseMove(slider, to.x, to.y);
    kit::MouseUp(slider, to.x, to.y);
    kit::ForgetLastClick();
    for (int step = 0; step < 100 && SliderPosition(slider) != position; ++step) {
        SetFocus(slider);
        kit::PressKey(SliderPosition(slider) < position ? VK_RIGHT : VK_LEFT);
    }
}

void Act(HWND control, const SettingsAction& a) {
    switch (a.kind) {
    case SettingsAction::Drag: Drag(control, a.position); break;
    case SettingsAction::Key:
        SetFocus(control);
        kit::PressKey(a.key);
        break;
    case SettingsAction::Click:
        kit::Click(control);
        kit::ForgetLastClick();
        break;
    }
}

// The module's string, freed as the host owns it; empty when there is none.
std::string TakeParams(SettingsSession* s) {
    char* text = s->module.getParms(&s->record);
    if (text == nullptr) return {};
    std::string params = text;
    HGLOBAL block = GlobalHandle(text);
    if (block != nullptr) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return params;
}

// Writes pixels (COLORREF values, rows top first) as an RGB PNG; nothing is
// left behind when it cannot be written.
bool WritePixels(const std::vector<COLORREF>& pixels, int width, int height, const std::string& path,
                 std::string* error) {
    images::ImageDesc desc;
    desc.type = images::FileType::Png;
    desc.width = width;
    desc.height = height;
    desc.dataType = FRM_DATATYPE_RGB;
    fs::path target(path);
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".part";
    fs::path temp = target.parent_path() / tempName;
    images::Problem problem;
    std::unique_ptr<images::ImageWriter> writer =
        images::CreateImage(temp.string(), images::FileType::Png, desc, nullptr, &problem);
    bool written = writer != nullptr;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; written && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3 + 0] = GetBValue(c);  // rows are stored blue, green, red
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
        written = writer->WriteRow(row.data());
    }
    if (written) written = writer->Finish();
    if (!written && writer && writer->Error()) problem = writer->Error();
    writer.reset();
    std::error_code ec;
    if (written) fs::rename(temp, target, ec);
    if (!written || ec) {
        fs::remove(temp, ec);
        *error = "cannot write " + path + ": " + (problem ? problem.text : std::string("write failed"));
        return false;
    }
    return true;
}

// Writes what the host window shows.
bool WritePicture(HWND host, const std::string& path, std::string* error) {
    kit::PaintAll(host);
    int width = 0, height = 0;
    std::vector<COLORREF> pixels = kit::Capture(host, &width, &height);
    if (width <= 0 || height <= 0) {
        *error = "the host window shows nothing";
        return false;
    }
    return WritePixels(pixels, width, height, path, error);
}

// Writes the last help box shown as a window.
bool WriteHelpBox(const kit::MessageBoxRecord& box, const std::string& path, std::string* error) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!DrawHelpBox(box.caption, box.text, &pixels, &width, &height)) {
        *error = "cannot draw the help box";
        return false;
    }
    return WritePixels(std::vector<COLORREF>(pixels.begin(), pixels.end()), width, height, path, error);
}

}  // namespace

int RunSettings(const SettingsOptions& o) {
    // Fonts, dialog units and the panel follow the display's pixels per
    // inch, so it is set before anything is made.
    if (!kit::SetLogicalDpi(o.dpi)) {
        Complain("--dpi " + std::to_string(o.dpi) + ": give 96, 120 or 144");
        return kExitUsage;
    }
    SettingsSession s;
    std::string error;
    if (!s.module.Load(o.plugin.empty() ? DefaultModulePath() : o.plugin, &error)) {
        Complain(error);
        return kExitModule;
    }
    if (!s.module.beginParms || !s.module.getParms || !s.module.endParms) {
        Complain("the module has no settings phase (FXBeginParms, FXGetParms, FXEndParms)");
        return kExitModule;
    }
    if (!OpenHost(&s)) {
        Complain("cannot create the host window");
        return kExitModule;
    }
    s.record.parentWindow = s.host;
    s.record.dataType = o.dataType;
    std::snprintf(s.record.fontFace, sizeof s.record.fontFace, "%s", kSettingsFontFace);
    s.record.fontSize = kSettingsFontPoints;
    kit::ClearMessageBoxes();
    s.begun = true;
    if (!s.module.beginParms(&s.record, o.hasParams ? o.params.c_str() : nullptr)) {
        Complain("the module did not open its settings panel");
        return kExitModule;
    }
    s.panel = GetWindow(s.host, GW_CHILD);
    RECT panelRect{};
    GetWindowRect(s.panel, &panelRect);
    SetWindowPos(s.host, nullptr, 0, 0, panelRect.right - panelRect.left, panelRect.bottom - panelRect.top,
                 SWP_NOMOVE | SWP_NOZORDER);

    for (const SettingsAction& a : o.actions) {
        HWND control = Target(s, a, o.dataType, &error);
        if (control == nullptr) {
            Complain(error);
            return kExitUsage;
        }
        Act(control, a);
    }

    // A picture of the help box needs one: the title button shows it.
    if (!o.helpBox.empty() && kit::MessageBoxes().empty()) {
        SettingsAction help;
        help.kind = SettingsAction::Click;
        help.what = "help";
        HWND title = Target(s, help, o.dataType, &error);
        if (title == nullptr) {
            Complain(error);
            return kExitUsage;
        }
        Act(title, help);
    }

    std::printf("%s\n", TakeParams(&s).c_str());
    for (const kit::MessageBoxRecord& box : kit::MessageBoxes())
        std::printf("\n[%s]\n%s\n", box.caption.c_str(), box.text.c_str());
    std::fflush(stdout);

    if (!o.png.empty() && !WritePicture(s.host, o.png, &error)) {
        Complain(error);
        return kExitWriteFailed;
    }
    if (!o.helpBox.empty()) {
        std::vector<kit::MessageBoxRecord> boxes = kit::MessageBoxes();
        if (boxes.empty()) {
            Complain("the panel showed no help box");
            return kExitModule;
        }
        if (!WriteHelpBox(boxes.back(), o.helpBox, &error)) {
            Complain(error);
            return kExitWriteFailed;
        }
    }
    return kExitOk;
}

#endif

}  // namespace fxhost
