// A key press of the window (WM_KEYDOWN or WM_SYSKEYDOWN) in the platform-neutral form of the BIOS
// key table: named keys by their virtual-key code, character keys by the character that Shift
// and the lock keys make of them, before Ctrl or Alt.
#pragma once

#include <windows.h>

#include "desktop/bios_keys.h"

// `keyboard` is the state of every key at the press (GetKeyboardState); `key_data` the message's
// lParam (its bit 24 marks the keys of the extended keyboard, such as the keypad's Enter).
PressedKey pressed_key_of(UINT virtual_key, LPARAM key_data, const BYTE keyboard[256]);
