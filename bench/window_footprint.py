#!/usr/bin/python3
"""What the window program costs, measured from outside on the demo log under the X server of
$DISPLAY: the time from its start to the first picture on the screen (the window's client area
read back with GetImage until its bottom 640 x 480 equal REFERENCE_PNG's pixels), the resident
memory right then and a few seconds later (VmRSS), its peak (VmHWM), its threads, and the CPU its
threads use while idle (refreshes included) as a share of one core.

  window_footprint.py HEARMAP DEMO_DIR REFERENCE_RGB IDLE_SECONDS

REFERENCE_RGB is the expected picture as raw RGB bytes. Prints one line of key=value figures.
Needs Debian's python3-xlib, hence /usr/bin/python3.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display


def status(pid):
    figures = {}
    with open(f'/proc/{pid}/status') as lines:
        for line in lines:
            key, _, value = line.partition(':')
            if key in ('VmRSS', 'VmHWM', 'Threads'):
                figures[key] = int(value.split()[0])
    return figures


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f'/proc/{pid}/task'):
        with open(f'/proc/{pid}/task/{task}/schedstat') as stat:
            total += int(stat.read().split()[0])
    return total


def find_window(connection):
    """The program's window, found by its caption among the top-level windows (or a level or two
    below them, under a window manager)."""
    name_atom = connection.intern_atom('WM_NAME')
    def search(window, depth):
        try:
            children = window.query_tree().children
        except Exception:
            return None
        for child in children:
            try:
                name = child.get_full_property(name_atom, X.AnyPropertyType)
                if name and name.value.startswith(b'Hearmap V'):
                    return child
            except Exception:
                pass
            if depth < 2:
                found = search(child, depth + 1)
                if found:
                    return found
        return None
    return search(connection.screen().root, 0)


def picture_matches(window, reference):
    try:
        geometry = window.get_geometry()
        if geometry.width < 640 or geometry.height < 480:
            return False
        image = window.get_image(0, geometry.height - 480, 640, 480, X.ZPixmap, 0xFFFFFFFF)
    except Exception:
        return False
    data = image.data
    if len(data) != 640 * 480 * 4:
        return False
    # ZPixmap of a 24-bit TrueColor screen on a little-endian server: blue, green, red, unused.
    return data[2::4] == reference[0::3] and data[1::4] == reference[1::3] and data[0::4] == reference[2::3]


def main():
    hearmap, demo, reference_rgb, idle_seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    with open(reference_rgb, 'rb') as file:
        reference = file.read()
    work = tempfile.mkdtemp()
    run = os.path.join(work, 'run')
    shutil.copytree(demo, run)
    connection = display.Display()
    start = time.monotonic()
    program = subprocess.Popen([hearmap], cwd=run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    figures = {}
    try:
        window = None
        deadline = start + 30
        while time.monotonic() < deadline:
            window = window or find_window(connection)
            if window is not None and picture_matches(window, reference):
                figures['first_picture_ms'] = (time.monotonic() - start) * 1000
                break
            time.sleep(0.005)
        else:
            print('error=no-picture')
            return 1
        figures['rss_first_kb'] = status(program.pid)['VmRSS']
        time.sleep(3)
        settled = status(program.pid)
        figures['rss_kb'] = settled['VmRSS']
        figures['threads'] = settled['Threads']
        before = cpu_ns(program.pid)
        began = time.monotonic()
        time.sleep(idle_seconds)
        figures['idle_cpu_percent'] = 100 * (cpu_ns(program.pid) - before) / 1e9 / (time.monotonic() - began)
        figures['hwm_kb'] = status(program.pid)['VmHWM']
    finally:
        program.kill()
        program.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(' '.join(f'{key}={value:.3f}' if isinstance(value, float) else f'{key}={value}'
                   for key, value in figures.items()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
