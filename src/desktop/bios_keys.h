// Key presses in the PC BIOS keyboard convention: every key that has a code gives a character
// byte and a scan byte (Esc is 27 and 1; an extended key such as Up is 0 and 72). The window
// side describes each press in the platform-neutral form below and hands it to
// deliver_key_press, which also carries out Pause, Ctrl+Break and the pause release.
#pragma once

#include <cstdint>
#include <optional>

#include "desktop/desktop.h"

// clang-format off
enum class NamedKey : uint8_t {
    none,  // a character key: see PressedKey::character
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    up, down, left, right, home, end, page_up, page_down, insert, delete_key,
    pause,
    break_key,
    modifier,  // Shift, Ctrl, Alt or a lock key on its own
    other,     // any other key without a code (Print Screen, the menu key, ...)
};
// clang-format on

struct PressedKey {
    NamedKey named = NamedKey::none;
    // For a character key: the character as Shift and the lock keys make it, before Ctrl or Alt
    // is applied ('A' for Shift+a, '!' for Shift+1, 27 for Esc, 13 for Enter, 8 for Backspace,
    // 9 for Tab). Bytes 128-255 are passed through as they are.
    uint8_t character = 0;
    bool keypad = false;  // the character key lies on the numeric keypad
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct BiosCode {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const BiosCode& other) const { return character == other.character && scan == other.scan; }
};

// The two bytes the BIOS gives for the key press, or nothing for a combination without a code
// (Alt+Esc, Ctrl+3, a modifier alone, ...). Alt takes precedence over Ctrl, Ctrl over Shift.
std::optional<BiosCode> bios_code(const PressedKey& key);

// What the window does with one key press. In this order: a modifier alone does nothing;
// Ctrl+Break sets close_requested; while pause_requested is set the press clears it and is not
// queued; Pause sets pause_requested; Alt+Enter is kept from the queue (it belongs to the
// window); anything else with a code is queued (and dropped when the queue is full). Whatever it
// asks of the program also wakes it (link.program_wakeup).
void deliver_key_press(WindowLink& link, const PressedKey& key);
