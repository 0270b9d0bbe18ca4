// The layer's dialog template reader and dialog creation over any template
// bytes: the reader never steps past the block it is given, a template it
// refuses creates nothing, and a dialog made from one it accepts is torn
// down without leaving windows or drawing objects behind.
//
// Input: one byte choosing the code page for the template's texts (odd:
// 932), then the template. Dialogs are created only from templates whose
// sizes and font stay modest, since every window owns pixels for its whole
// client area (a template's sizes are scaled by its font's point size).
#include <windows.h>

#include "fuzz/fuzz_check.h"
#include "platform/win32/user/dialog_template.h"
#include "platform/win32/testkit/code_page_kit.h"
#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace {

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

bool Modest(short cx, short cy) { return cx >= -1000 && cx <= 1000 && cy >= -1000 && cy <= 1000; }

bool ModestSizes(const win32::DialogTemplate& dialog) {
    if (!Modest(dialog.cx, dialog.cy) || dialog.items.size() > 64 || dialog.pointSize > 72) return false;
    for (const win32::DialogItem& item : dialog.items)
        if (!Modest(item.cx, item.cy)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    win32::testkit::SetAnsiCodePage(data[0] & 1 ? 932 : 1252);
    const size_t bytes = size - 1;
    std::vector<BYTE> copy(data + 1, data + size);
    copy.shrink_to_fit();

    win32::DialogTemplate dialog;
    const bool read = win32::ReadDialogTemplate(copy.data(), copy.size(), &dialog);
    if (read) {
        FUZZ_CHECK(dialog.items.size() <= bytes / 24);
        for (const win32::DialogItem& item : dialog.items)
            FUZZ_CHECK(!item.creationData ||
                       (item.creationData >= copy.data() && item.creationData < copy.data() + bytes));
    }

    // Dialog creation reads the template from a global block, bounded by its size.
    const size_t blocks = win32::testkit::LiveGlobalBlocks();
    const size_t objects = win32::testkit::LiveGdiObjects();
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes ? bytes : 1);
    FUZZ_CHECK(block != nullptr);
    if (bytes) std::memcpy(block, copy.data(), bytes);
    if (!read || ModestSizes(dialog)) {
        HWND window = CreateDialogIndirectParamA(nullptr, static_cast<LPCDLGTEMPLATEA>(block), nullptr, QuietDialog, 0);
        if (!read) FUZZ_CHECK(window == nullptr);
        if (window) {
            FUZZ_CHECK(IsWindow(window));
            DestroyWindow(window);
            FUZZ_CHECK(!IsWindow(window));
        }
    }
    GlobalFree(block);
    FUZZ_CHECK(win32::testkit::LiveGlobalBlocks() == blocks);
    FUZZ_CHECK(win32::testkit::LiveGdiObjects() == objects);
    return 0;
}
