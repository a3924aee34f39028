#!/usr/bin/python3
"""Takes every free cell of the default colormap of $DISPLAY's screen and holds them until it is
ended, as a program of many colours on an 8-bit screen does (an image viewer, an old CAD program):
whoever comes next finds the default colormap full. Prints "full" once it holds them.
Needs Debian's python3-xlib, hence /usr/bin/python3.
"""
import signal
import sys

from Xlib import display, error


def main():
    connection = display.Display()
    colormap = connection.screen().default_colormap
    held = 0
    chunk = 256
    while chunk > 0:
        try:
            held += len(colormap.alloc_color_cells(False, chunk, 0).pixels)
        except error.XError:
            chunk //= 2
    connection.sync()
    print('full', held, flush=True)
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    return 0


if __name__ == '__main__':
    sys.exit(main())
