/*
 * Turns an X key press into a PressedKey in two steps. Xlib first resolves keycode and state to a
 * keysym; named_key then claims keys that have a name, and character_of gives the rest a character
 * code. The order matters, since a named key returns before any character is looked up.
 */
#include "x11/window_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

bool named_key(KeySym keysym, NamedKey& key) {
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        // Relies on f1 to f12 being consecutive in NamedKey: XK_F3 lies 2 above XK_F1, so it
        // becomes f1 + 2.
        key = static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + static_cast<int>(keysym - XK_F1));
        return true;
    }
    // clang-format off
    switch (keysym) {
    case XK_Up: case XK_KP_Up: key = NamedKey::up; return true;
    case XK_Down: case XK_KP_Down: key = NamedKey::down; return true;
    case XK_Left: case XK_KP_Left: key = NamedKey::left; return true;
    case XK_Right: case XK_KP_Right: key = NamedKey::right; return true;
    case XK_Home: case XK_KP_Home: key = NamedKey::home; return true;
    case XK_End: case XK_KP_End: key = NamedKey::end; return true;
    case XK_Prior: case XK_KP_Prior: key = NamedKey::page_up; return true;
    case XK_Next: case XK_KP_Next: key = NamedKey::page_down; return true;
    case XK_Insert: case XK_KP_Insert: key = NamedKey::insert; return true;
    case XK_Delete: case XK_KP_Delete: key = NamedKey::delete_key; return true;
    case XK_Pause: key = NamedKey::pause; return true;
    case XK_Break: key = NamedKey::break_key; return true;
    // IsModifierKey below does not cover Scroll Lock, so it is listed here.
    case XK_Scroll_Lock: key = NamedKey::modifier; return true;
    default: break;
    }
    // clang-format on
    if (IsModifierKey(keysym)) {  // Shift, Ctrl, Alt, Caps Lock, Num Lock, AltGr, ...
        key = NamedKey::modifier;
        return true;
    }
    return false;
}

// The character of a key without a name, and whether it lies on the keypad; -1 when none.
int character_of(KeySym keysym, bool& keypad) {
    keypad = false;
    switch (keysym) {
    case XK_BackSpace: return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab: return 9;  // Shift+Tab arrives as ISO_Left_Tab
    case XK_Return: return 13;
    case XK_Escape: return 27;
    default: break;
    }
    // Assumed while the keypad keysyms are tried, and taken back below if none matches. This flag
    // alone tells keypad Enter from Return, as both give 13.
    keypad = true;
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return '0' + static_cast<int>(keysym - XK_KP_0);
    switch (keysym) {
    case XK_KP_Enter: return 13;
    case XK_KP_Decimal: return '.';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Divide: return '/';
    default: break;
    }
    keypad = false;
    // Latin-1 keysyms are their own character codes.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<int>(keysym);
    return -1;
}

}  // namespace

PressedKey pressed_key_of(Display* display, unsigned int keycode, unsigned int state) {
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.keycode = keycode;
    event.state = state & ~(ControlMask | Mod1Mask);
    KeySym keysym = NoSymbol;
    char text[8];
    // Only the keysym is used; the text is dropped.
    XLookupString(&event, text, sizeof text, &keysym, nullptr);

    PressedKey key;
    // Taken from the unmasked state, so Ctrl and Alt are still reported.
    key.shift = (state & ShiftMask) != 0;
    key.ctrl = (state & ControlMask) != 0;
    key.alt = (state & Mod1Mask) != 0;
    if (named_key(keysym, key.named)) return key;
    const int character = character_of(keysym, key.keypad);
    // For example, the euro sign (keysym 0x20AC) is outside Latin-1 and ends up as other.
    if (character < 0) {
        key.named = NamedKey::other;
        return key;
    }
    // Fits a byte, as character_of returns at most 0xFF.
    key.character = static_cast<uint8_t>(character);
    return key;
}
