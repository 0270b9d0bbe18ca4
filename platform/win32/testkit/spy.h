// The message spy: what windows received, in order, with their arguments.
//
//   win32::testkit::MessageSpy spy(dialog, /*withChildren=*/true);
//   ... drive the dialog ...
//   EXPECT_EQ(spy.Codes(), (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
//
// A spy records every message the layer delivers to a window procedure
// (sent by SendMessageA or by the system itself) from its construction until
// Stop or its destruction. Calls a procedure makes to DefWindowProcA or
// CallWindowProcA are not deliveries and are not recorded.
#pragma once

#include <windows.h>

#include <vector>

namespace win32::testkit {

struct SpiedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageSpy {
public:
    // Watches 'window'; with 'withChildren', its descendants too (also
    // those created later). A null window watches every window.
    explicit MessageSpy(HWND window, bool withChildren = false);
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    void Stop();
    void Clear();
    const std::vector<SpiedMessage>& Messages() const { return messages_; }
    // The messages of one number, or those received by one window.
    std::vector<SpiedMessage> Only(UINT message) const;
    std::vector<SpiedMessage> To(HWND window) const;
    // Just the message numbers, in order; 'only' keeps those in the list.
    std::vector<UINT> Codes(const std::vector<UINT>& only = {}) const;
    size_t Count(UINT message) const;

    // Called by the layer for each delivery.
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_;
    bool withChildren_;
    bool active_ = true;
    std::vector<SpiedMessage> messages_;
};

}  // namespace win32::testkit
