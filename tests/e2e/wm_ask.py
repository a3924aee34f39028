#!/usr/bin/python3
"""Asks for what a user asks a window manager for, with the messages a window manager and its
clients send:

  wm_ask.py close WINDOW_ID      the close box: a WM_PROTOCOLS ClientMessage carrying
                                 WM_DELETE_WINDOW to the window (xdotool windowclose would
                                 destroy the window instead of asking)
  wm_ask.py maximize WINDOW_ID   the maximise button: a _NET_WM_STATE ClientMessage to the root
                                 window asking the manager to maximise the window both ways

WINDOW_ID is decimal or 0x hex; the display is taken from $DISPLAY. Needs Debian's python3-xlib,
hence /usr/bin/python3.
"""
import sys

from Xlib import X, display, protocol


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('close', 'maximize'):
        sys.stderr.write(__doc__)
        return 2
    connection = display.Display()
    window = connection.create_resource_object('window', int(sys.argv[2], 0))
    if sys.argv[1] == 'close':
        message = protocol.event.ClientMessage(
            window=window, client_type=connection.intern_atom('WM_PROTOCOLS'),
            data=(32, [connection.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
        # An empty event mask delivers the message to the client that created the window.
        window.send_event(message, event_mask=X.NoEventMask)
    else:
        message = protocol.event.ClientMessage(
            window=window, client_type=connection.intern_atom('_NET_WM_STATE'),
            data=(32, [1, connection.intern_atom('_NET_WM_STATE_MAXIMIZED_VERT'),
                       connection.intern_atom('_NET_WM_STATE_MAXIMIZED_HORZ'), 1, 0]))
        connection.screen().root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    connection.sync()
    connection.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
