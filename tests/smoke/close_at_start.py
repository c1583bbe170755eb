#!/usr/bin/python3
"""Asks a starting program's windows to close (WM_DELETE_WINDOW), as a script that finds a window
the moment it exists would: waits until process PID has a top-level X window (mapped or not: found
by its _NET_WM_PID, as `xdotool search --pid` finds it), waits DELAY_MS more, then sends the request
to every top-level window of PID there is then and to every one it saw before.

Usage: close_at_start.py PID DELAY_MS [DEADLINE_S]
Prints the windows it sent to; exits 1 when no window of PID showed within DEADLINE_S (default 120)."""
import ctypes
import sys
import time

from close_window import load_x11, send_close

x11 = load_x11()
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
# Windows come and go while they are looked at (a starting program may replace one): the X errors
# that brings are expected, not fatal.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ERROR_HANDLER = ErrorHandler(lambda display, error: 0)
x11.XSetErrorHandler.argtypes = [ErrorHandler]
x11.XSetErrorHandler.restype = ctypes.c_void_p
XA_CARDINAL = 6


def window_pid(display, window, pid_atom):
    kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, pid_atom, 0, 1, 0, XA_CARDINAL, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or not data.value:
        return None
    pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if count.value == 1 and fmt.value == 32 else None
    x11.XFree(data)
    return pid


def children(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        x11.XFree(kids)
    return found


def windows_of(display, pid, pid_atom):
    """The top-level windows of PID: the root's children, or theirs (a window manager's frames)."""
    found = []
    for top in children(display, x11.XDefaultRootWindow(display)):
        if window_pid(display, top, pid_atom) == pid:
            found.append(top)
            continue
        found.extend(w for w in children(display, top) if window_pid(display, w, pid_atom) == pid)
    return found


def main():
    pid, delay = int(sys.argv[1]), int(sys.argv[2]) / 1000.0
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 120.0)
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("close_at_start: cannot open the display")
    x11.XSetErrorHandler(ERROR_HANDLER)
    pid_atom = x11.XInternAtom(display, b"_NET_WM_PID", 0)
    seen = []
    while not seen:
        if time.monotonic() > deadline:
            sys.exit(f"close_at_start: process {pid} showed no window")
        seen = windows_of(display, pid, pid_atom)
        if not seen:
            time.sleep(0.001)
    time.sleep(delay)
    targets = windows_of(display, pid, pid_atom)
    targets += [w for w in seen if w not in targets]
    send_close(x11, display, targets)
    x11.XCloseDisplay(display)
    print(" ".join(hex(w) for w in targets))


if __name__ == "__main__":
    main()
