// A key press of the window (KeyPress) in the platform-neutral form of the BIOS key table. The key
// is looked up with Shift and the lock keys applied but without Ctrl and Alt, so that the BIOS
// table sees which key was pressed (Xlib itself would turn Ctrl+3 into 27, the character of Esc).
#pragma once

#include <X11/Xlib.h>

#include "desktop/bios_keys.h"

// `keycode` and `state` are the event's (XKeyEvent).
PressedKey pressed_key_of(Display* display, unsigned int keycode, unsigned int state);
