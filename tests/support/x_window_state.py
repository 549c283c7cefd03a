#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Marks an X window iconic (or normal) the way a window manager does, through its WM_STATE
property: `x_window_state.py WINDOW iconic|normal`. The test X servers run no window manager, and
toolkits learn of minimising only from this property."""
import ctypes
import sys

STATES = {"normal": 1, "iconic": 3}


def main():
    window = int(sys.argv[1], 0)
    state = STATES[sys.argv[2]]
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    atom = x11.XInternAtom(display, b"WM_STATE", 0)
    data = (ctypes.c_long * 2)(state, 0)  # format 32 travels as longs in Xlib
    x11.XChangeProperty(display, window, atom, atom, 32, 0, data, 2)
    x11.XCloseDisplay(display)  # flushes


if __name__ == "__main__":
    main()
