/*
 * Copies each logged message box into the test kit's record in the log's order, and clears that
 * log on request.
 */
#include "platform/win32/testkit/message_boxes.h"

#include "platform/win32/user/message_box_log.h"

namespace win32::testkit {

std::vector<MessageBoxRecord> MessageBoxes() {
    std::vector<MessageBoxRecord> boxes;
    for (ShownMessageBox& box : ShownMessageBoxes())
        boxes.push_back({box.owner, std::move(box.text), std::move(box.caption), box.flags, box.focus});
    return boxes;
}

void ClearMessageBoxes() { ForgetShownMessageBoxes(); }

}  // namespace win32::testkit
