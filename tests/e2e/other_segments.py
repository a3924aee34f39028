#!/usr/bin/python3
"""Makes a few System V shared memory segments in the IPC namespace it runs in, as the other
programs of a desktop do (a browser, a video player), each filled with a pattern of stripes, and
then runs the command in its place, which finds them there:

  other_segments.py COMMAND [ARGUMENT...]

Run under `unshare --ipc`, the segments live as long as the namespace, that is as long as the
command runs, and nothing is left behind. A client in another namespace whose segment numbers
the command takes for its own sees these segments' stripes.
"""
import ctypes
import os
import sys

IPC_PRIVATE, IPC_CREAT = 0, 0o1000


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    libc = ctypes.CDLL(None, use_errno=True)
    libc.shmat.restype = ctypes.c_void_p
    libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    libc.shmdt.argtypes = [ctypes.c_void_p]
    for size in (8 << 20, 4 << 20, 2 << 20, 1 << 20):
        segment = libc.shmget(IPC_PRIVATE, ctypes.c_size_t(size), IPC_CREAT | 0o600)
        if segment < 0:
            sys.stderr.write(f'other_segments.py: shmget: {os.strerror(ctypes.get_errno())}\n')
            return 1
        address = libc.shmat(segment, None, 0)
        stripe = bytes([0xFF] * 64 + [0x00] * 64 + [0x3C] * 128)
        ctypes.memmove(address, stripe * (size // len(stripe)), size)
        libc.shmdt(ctypes.c_void_p(address))
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == '__main__':
    sys.exit(main())
