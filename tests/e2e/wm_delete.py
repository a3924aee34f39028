#!/usr/bin/python3
"""Asks a window to close as a window manager does when its close box is clicked: sends it a
WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW. (xdotool windowclose would destroy the
window instead of asking.)

Usage: wm_delete.py WINDOW_ID   (decimal or 0x hex; the display is taken from $DISPLAY)
Needs Debian's python3-xlib, hence /usr/bin/python3.
"""
import sys

from Xlib import X, display, protocol


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    window_id = int(sys.argv[1], 0)
    connection = display.Display()
    window = connection.create_resource_object('window', window_id)
    wm_protocols = connection.intern_atom('WM_PROTOCOLS')
    wm_delete_window = connection.intern_atom('WM_DELETE_WINDOW')
    message = protocol.event.ClientMessage(
        window=window, client_type=wm_protocols,
        data=(32, [wm_delete_window, X.CurrentTime, 0, 0, 0]))
    # An empty event mask delivers the message to the client that created the window.
    window.send_event(message, event_mask=X.NoEventMask)
    connection.sync()
    connection.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
