#include "win32/window_keys.h"

#include <cstring>

namespace {

bool held(const BYTE keyboard[256], int virtual_key) { return (keyboard[virtual_key] & 0x80) != 0; }

NamedKey named_key_of(UINT virtual_key, bool extended) {
    if (virtual_key >= VK_F1 && virtual_key <= VK_F12)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + static_cast<int>(virtual_key - VK_F1));
    // clang-format off
    switch (virtual_key) {
    case VK_UP: return NamedKey::up;
    case VK_DOWN: return NamedKey::down;
    case VK_LEFT: return NamedKey::left;
    case VK_RIGHT: return NamedKey::right;
    case VK_HOME: return NamedKey::home;
    case VK_END: return NamedKey::end;
    case VK_PRIOR: return NamedKey::page_up;
    case VK_NEXT: return NamedKey::page_down;
    case VK_INSERT: return NamedKey::insert;
    case VK_DELETE: return NamedKey::delete_key;
    case VK_PAUSE: return NamedKey::pause;
    case VK_CANCEL: return NamedKey::break_key;  // Ctrl+Break
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN:
        return NamedKey::modifier;
    default:
        (void)extended;
        return NamedKey::none;
    }
    // clang-format on
}

bool on_keypad(UINT virtual_key, bool extended) {
    if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_DIVIDE) return true;  // digits, * + separator - . /
    return virtual_key == VK_RETURN && extended;
}

}  // namespace

PressedKey pressed_key_of(UINT virtual_key, LPARAM key_data, const BYTE keyboard[256]) {
    const bool extended = (key_data & (1 << 24)) != 0;
    PressedKey key;
    key.shift = held(keyboard, VK_SHIFT);
    key.ctrl = held(keyboard, VK_CONTROL);
    key.alt = held(keyboard, VK_MENU);
    key.named = named_key_of(virtual_key, extended);
    if (key.named != NamedKey::none) return key;
    // The character as the keyboard layout makes it with Shift and the lock keys alone.
    BYTE without_ctrl_alt[256];
    std::memcpy(without_ctrl_alt, keyboard, sizeof without_ctrl_alt);
    for (int modifier : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU})
        without_ctrl_alt[modifier] = 0;
    const UINT scan = static_cast<UINT>((key_data >> 16) & 0xff);
    WORD characters[2] = {};
    if (ToAscii(virtual_key, scan, without_ctrl_alt, characters, 0) != 1) {
        key.named = NamedKey::other;  // no character (or a dead key): no code
        return key;
    }
    key.character = static_cast<uint8_t>(characters[0] & 0xff);
    key.keypad = on_keypad(virtual_key, extended);
    return key;
}
