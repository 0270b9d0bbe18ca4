// The panel template loader with any face name and point size, in code page
// 1252 and 932: the adjusted template is always well formed inside its
// block, keeps the stored controls unchanged, carries the host's font (the
// fixed one on a double-byte system) and the three style bits, and nothing
// is left allocated once it is freed.
//
// Input: one byte choosing the code page (odd: 932), two bytes of point
// size (little-endian), then the face.
#include <windows.h>

#include "fuzz/fuzz_check.h"
#include "kit/module_under_test.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "support/module_instance.h"
#include "plugin/panel_template.h"
#include "resources/resource_ids.h"
#include "support/code_page.h"
#include "module/plugin/panel_template_walker.h"

namespace {

// Walks the adjusted template in its block and frees the block.
paneltest::Template Adjusted(HGLOBAL block) {
    FUZZ_CHECK(block != nullptr);
    const size_t size = GlobalSize(block);
    paneltest::Template t = paneltest::Walk(GlobalLock(block), size);
    FUZZ_CHECK(t.wellFormed);
    FUZZ_CHECK(t.end <= size);
    GlobalUnlock(block);
    GlobalFree(block);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetModuleInstance(StaticModuleInstance());
        return true;
    }();
    (void)ready;
    if (size < 3) return 0;
    const bool doubleByte = data[0] & 1;
    win32::testkit::SetAnsiCodePage(doubleByte ? 932 : 1252);
    CaptureCodePage();
    const WORD points = static_cast<WORD>(data[1] | data[2] << 8);
    std::vector<char> face = fuzz::Text(data + 3, size - 3);
    const size_t blocks = win32::testkit::LiveGlobalBlocks();

    const paneltest::Template reference = Adjusted(LoadPanelTemplate(IDD_PANEL, "Sans", 8));
    const paneltest::Template t = Adjusted(LoadPanelTemplate(IDD_PANEL, face.data(), points));
    FUZZ_CHECK(t.items == reference.items);
    FUZZ_CHECK((t.style & 0x82040) == 0x82040);
    FUZZ_CHECK(t.face.size() <= 31);
    if (doubleByte) {
        FUZZ_CHECK(t.pointSize == 9 && t.face == reference.face);
    } else {
        FUZZ_CHECK(t.pointSize == points);
        // Every byte of code page 1252 that converts is one character.
        WCHAR wide[4096];
        int written = MultiByteToWideChar(CP_ACP, 0, face.data(), -1, wide, 4096);
        if (written > 0) {
            std::u16string whole(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(written - 1));
            FUZZ_CHECK(t.face == whole.substr(0, 31));
        }
    }
    FUZZ_CHECK(win32::testkit::LiveGlobalBlocks() == blocks);
    return 0;
}
