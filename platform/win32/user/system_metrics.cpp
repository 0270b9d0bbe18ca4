// System colours and metrics of the virtual display: 1024 x 768, its light
// colour theme, and the double-byte flag following the ANSI code page.
#include <windows.h>

#include <mutex>

#include "platform/win32/gdi/gdi_objects.h"
#include "platform/win32/kernel/ansi_code_page.h"

namespace {

// Indexed by COLOR_ value; 25 has no element and stays black. The theme is
// the classic scheme lightened: a near-white face with a white highlight,
// light greys for the 3-D light and shadow and a dark grey, not black, for
// the dark shadow. Elements the classic scheme paints in the face colour
// follow the face.
constexpr COLORREF kFace = RGB(245, 245, 245);
constexpr COLORREF kThemeColours[] = {
    kFace,               // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    kFace,               // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    kFace,               // active border
    kFace,               // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlighted text
    kFace,               // button face
    RGB(166, 166, 166),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    kFace,               // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(106, 106, 106),  // 3-D dark shadow
    RGB(227, 227, 227),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(0, 0, 0),        // (none)
    RGB(0, 0, 128),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
    RGB(0, 0, 128),      // highlighted menu item
    kFace,               // menu bar
};
constexpr int kColourCount = sizeof(kThemeColours) / sizeof(kThemeColours[0]);

}  // namespace

DWORD GetSysColor(int index) {
    if (index < 0 || index >= kColourCount) return 0;
    return kThemeColours[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kColourCount) return nullptr;
    std::lock_guard lock(win32::gdi::GdiMutex());
    return win32::gdi::SystemColourBrush(index);
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL: return 16;
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 3;
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return 1024;
    case SM_CYFULLSCREEN: return 768 - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_DBCSENABLED: return win32::IsDoubleByteCodePage(win32::AnsiCodePage()) ? 1 : 0;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE: return 2;
    case SM_CYEDGE: return 2;
    case SM_CXSMICON: return 16;
    case SM_CYSMICON: return 16;
    }
    return 0;
}
