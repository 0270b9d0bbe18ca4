/*
 * Lists the message boxes the probe has recorded, converted one by one to the kit's own record
 * type in the probe's order, and lets a test forget them.
 */
#include "platform/win32/testkit/message_boxes.h"

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

std::vector<MessageBoxRecord> MessageBoxes() {
    std::vector<MessageBoxRecord> boxes;
    for (probe::ShownMessageBox& box : probe::ShownMessageBoxes())
        boxes.push_back({box.owner, std::move(box.text), std::move(box.caption), box.flags, box.focus});
    return boxes;
}

void ClearMessageBoxes() { probe::ForgetShownMessageBoxes(); }

}  // namespace win32::testkit
