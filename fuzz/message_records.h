// Fuzz inputs read as lists of messages, for the targets that drive
// controls. Each record of kRecordBytes bytes names one entry of a target's
// table of the messages its controls handle, the window it goes to, and its
// two parameters as 16-bit fields, each decoded as that message means it: a
// control id with a notification code, a window, a client point, a key, a
// scroll code with a position. A mutation of a record changes one part of
// one message, so that a fuzzed input stays a sequence of messages a control
// could be sent, and the fuzzer's comparisons on message numbers, ids and
// codes lead it straight to the cases that handle them.
//
//   record bytes: entry, window, wParam (2, high byte first), lParam (2)
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// How a 16-bit field becomes a parameter.
enum class Arg {
    Zero,        // 0
    Value,       // the field as a signed 16-bit number
    Window,      // a window the target chooses by the field's low byte
    IdCode,      // MAKEWPARAM(control id chosen by the high byte, code: the low byte)
    Point,       // MAKELPARAM(x, y): the high byte less 16 and the low byte less 16
    Key,         // a virtual key the controls answer, or the low byte itself
    ScrollCode,  // MAKEWPARAM(SB_ code: low byte mod 9, position: the high byte as signed)
    HitTest,     // MAKELPARAM(HTCLIENT or the low byte as signed, WM_MOUSEMOVE or WM_LBUTTONDOWN)
    KeyFlags,    // a repeat count (the low byte) with the key-up flags from the high bit
    Bool,        // the low bit
    Font,        // a stock font chosen by the low byte (0 to 2), or none
    Text,        // a text the target chooses by the low byte
};

// What a record does with its message: send it to the window the target
// drives (the panel, the patch) or to the chosen window; or, with no message
// of its own, deliver a user's input to the chosen window through the
// layer's routing (a click at the lParam point, the wParam key with the
// focus there), or invalidate and paint the chosen window now.
enum class How { SendToOwner, Send, Click, PressKey, Paint };

struct MessageKind {
    UINT message;
    Arg w, l;
    How how;
};

struct MessageRecord {
    const MessageKind* kind;
    uint8_t window;
    uint16_t w, l;
};

constexpr size_t kRecordBytes = 6;

// The record at 'bytes', read over 'table' of 'count' entries.
inline MessageRecord ReadRecord(const uint8_t* bytes, const MessageKind* table, size_t count) {
    return MessageRecord{&table[bytes[0] % count], bytes[1], static_cast<uint16_t>(bytes[2] << 8 | bytes[3]),
                         static_cast<uint16_t>(bytes[4] << 8 | bytes[5])};
}

// The keys the controls answer: arrows, pages, ends, space, return, tab, escape.
inline UINT KeyOf(uint16_t field) {
    static const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP,    VK_DOWN,   VK_PRIOR, VK_NEXT,
                                VK_HOME, VK_END,   VK_SPACE, VK_RETURN, VK_TAB,   VK_ESCAPE};
    const size_t count = sizeof keys / sizeof keys[0];
    return (field & 0xFF) < 0xF0 ? keys[(field & 0xFF) % count] : field >> 8;
}

// The parameter 'field' stands for under 'arg'. The target's 'choices' map
// a byte to what it offers: Window(byte), Id(byte) a control id, Text(byte).
template <typename Choices>
uintptr_t Param(Arg arg, uint16_t field, const Choices& choices) {
    const uint8_t high = field >> 8, low = field & 0xFF;
    switch (arg) {
    case Arg::Zero: return 0;
    case Arg::Value: return static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(field)));
    case Arg::Window: return reinterpret_cast<uintptr_t>(choices.Window(low));
    case Arg::IdCode: return MAKEWPARAM(choices.Id(high), low);
    case Arg::Point: return static_cast<uint32_t>(MAKELPARAM(high - 16, low - 16));
    case Arg::Key: return KeyOf(field);
    case Arg::ScrollCode: return MAKEWPARAM(low % 9, static_cast<int8_t>(high));
    case Arg::HitTest:
        return static_cast<uint32_t>(
            MAKELPARAM(high & 1 ? static_cast<int8_t>(low) : HTCLIENT, high & 2 ? WM_LBUTTONDOWN : WM_MOUSEMOVE));
    case Arg::KeyFlags: return (low ? low : 1) | (high & 0x80 ? 0xC0000000u : 0u);
    case Arg::Bool: return field & 1;
    case Arg::Font: {
        static const int fonts[] = {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT};
        return low < 3 ? reinterpret_cast<uintptr_t>(GetStockObject(fonts[low])) : 0;
    }
    case Arg::Text: return reinterpret_cast<uintptr_t>(choices.Text(low));
    }
    return 0;
}

}  // namespace fuzz
