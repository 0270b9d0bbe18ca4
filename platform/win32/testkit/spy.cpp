// The message spy, fed by the layer's message observer.
#include "platform/win32/testkit/spy.h"

#include <algorithm>

#include "platform/win32/probe/probe.h"

namespace win32::testkit {

namespace {

// The spies recording now. Each entry is the address of a live object, put in by the constructor
// and taken out by Stop().
std::vector<MessageSpy*>& Spies() {
    static std::vector<MessageSpy*> spies;
    return spies;
}

void RecordForSpies(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy, so a spy that stops (or starts) while recording is harmless.
    std::vector<MessageSpy*> spies = Spies();
    for (MessageSpy* spy : spies) spy->Record(window, message, wParam, lParam);
}

}  // namespace

MessageSpy::MessageSpy(HWND window, bool withChildren) : window_(window), withChildren_(withChildren) {
    Spies().push_back(this);
    // One observer serves all spies, so setting it again for a second spy changes nothing.
    probe::SetMessageObserver(RecordForSpies);
}

// The list must not keep the address of a destroyed spy.
MessageSpy::~MessageSpy() { Stop(); }

// May be called more than once; the destructor calls it again after an explicit stop. Messages
// recorded so far stay readable.
void MessageSpy::Stop() {
    if (!active_) return;
    active_ = false;
    auto& spies = Spies();
    spies.erase(std::remove(spies.begin(), spies.end(), this), spies.end());
    // Only the last spy to stop removes the observer, since the others still depend on it.
    if (spies.empty()) probe::SetMessageObserver(nullptr);
}

void MessageSpy::Clear() { messages_.clear(); }

void MessageSpy::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window_ watches every window. IsChild is also true for grandchildren and deeper, so
    // withChildren_ covers the whole subtree.
    bool watched = !window_ || window == window_ || (withChildren_ && IsChild(window_, window));
    if (watched) messages_.push_back(SpiedMessage{window, message, wParam, lParam});
}

std::vector<SpiedMessage> MessageSpy::Only(UINT message) const {
    std::vector<SpiedMessage> out;
    for (const auto& m : messages_)
        if (m.message == message) out.push_back(m);
    return out;
}

std::vector<SpiedMessage> MessageSpy::To(HWND window) const {
    std::vector<SpiedMessage> out;
    for (const auto& m : messages_)
        if (m.window == window) out.push_back(m);
    return out;
}

// Keeps the order and the repeats. An empty 'only' lets every message through; with {WM_PAINT},
// the messages WM_SIZE, WM_PAINT, WM_PAINT give WM_PAINT twice.
std::vector<UINT> MessageSpy::Codes(const std::vector<UINT>& only) const {
    std::vector<UINT> out;
    for (const auto& m : messages_)
        if (only.empty() || std::find(only.begin(), only.end(), m.message) != only.end()) out.push_back(m.message);
    return out;
}

size_t MessageSpy::Count(UINT message) const { return Only(message).size(); }

}  // namespace win32::testkit
