// Hooks into Xlib's conversion of the events the X server sends, seen before freeglut sees them:
// the close box asks the program to end instead of letting freeglut destroy the window; every key
// press of the program's window (Pause and Break too, which freeglut never reports) is noted for
// the key queue; a window destroyed is noted, since freeglut takes no notice. And an error handler:
// requests that still name one of our windows after another program destroyed it are refused by
// the server, which would otherwise end the process.
//
// Xlib's converters and error handler are plain functions without a context argument, so the
// hooks find the presenter through one small registry, filled by install_event_hooks and emptied
// again by remove_event_hooks. Only the window thread reads events and makes requests, so only it
// runs the hooks.
#pragma once

#include "desktop/x11/presenter.h"

// After the window exists; the presenter outlives the hooks.
void install_event_hooks(Presenter& presenter);
// Puts Xlib's own converters and error handler back and empties the registry.
void remove_event_hooks();
// Errors about `window`, which another program destroyed, are dropped from now on.
void forget_window(Window window);
